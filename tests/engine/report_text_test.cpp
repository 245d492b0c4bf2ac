/*
 * Checks the exact text of a comparison report in both of its forms. A sample with five kinds of
 * row goes through write_text_report: the html extension must give a table wrapped by
 * html_document, the others a list with - and + prefixes. Rows are indexes into the two line
 * vectors.
 */
#include "engine/report_text.h"

#include <gtest/gtest.h>

#include "engine/report.h"

namespace miravel {
namespace {

// Lines are marked CrLf while the expected reports hold no carriage return, so a line ending
// leaking into the output would fail.
std::vector<TextLine> lines(std::initializer_list<const char*> texts) {
    std::vector<TextLine> out;
    for (const char* t : texts) out.push_back(TextLine{t, LineEnding::CrLf});
    return out;
}

// Line 1 equal, line 2 a minor change, a changed pair, a left-only line with
// characters to escape, a right-only line.
struct Sample {
    std::vector<TextLine> left = lines({"igual", "  recuo", "a < b & \"c\" 'd'", "só aqui"});
    std::vector<TextLine> right = lines({"igual", "recuo", "a > b", "novo"});
    // Indexes start at 0 but html numbers start at 1: {3, nullopt} shows as 4 on the left and an
    // empty number cell on the right.
    std::vector<TextRow> rows = {
        {0, 0, TextRowKind::Equal},   {1, 1, TextRowKind::Minor},           {2, 2, TextRowKind::Changed},
        {3, std::nullopt, TextRowKind::LeftOnly}, {std::nullopt, 3, TextRowKind::RightOnly},
    };
};

TEST(TextReport, Html) {
    Sample s;
    // The single quote stays unescaped, unlike the double quote.
    const std::string body =
        "<table><tr><th>#</th><th>/tmp/&lt;a&gt;.txt</th><th>#</th><th>/tmp/&quot;b&quot;.txt</th></tr>"
        "<tr class=\"\"><td>1</td><td><pre>igual</pre></td><td>1</td><td><pre>igual</pre></td></tr>"
        "<tr class=\"min\"><td>2</td><td><pre>  recuo</pre></td><td>2</td><td><pre>recuo</pre></td></tr>"
        "<tr class=\"dif\"><td>3</td><td><pre>a &lt; b &amp; &quot;c&quot; 'd'</pre></td><td>3</td>"
        "<td><pre>a &gt; b</pre></td></tr>"
        "<tr class=\"so\"><td>4</td><td><pre>só aqui</pre></td><td></td><td><pre></pre></td></tr>"
        "<tr class=\"so\"><td></td><td><pre></pre></td><td>4</td><td><pre>novo</pre></td></tr>"
        "</table>";
    EXPECT_EQ(write_text_report(s.rows, s.left, s.right, "/tmp/<a>.txt", "/tmp/\"b\".txt", "html"),
              html_document("Relatório de comparação de texto", body));
}

TEST(TextReport, PlainText) {
    Sample s;
    const std::string expected =
        "--- /tmp/<a>.txt\n"
        "+++ /tmp/\"b\".txt\n"
        "  igual\n"
        "-   recuo\n"
        "+ recuo\n"
        "- a < b & \"c\" 'd'\n"
        "+ a > b\n"
        "- só aqui\n"
        "+ novo\n";
    // The match on html is exact: HTML in capitals, htm and an empty extension give plain text.
    for (const char* ext : {"txt", "csv", "htm", "HTML", ""}) {
        EXPECT_EQ(write_text_report(s.rows, s.left, s.right, "/tmp/<a>.txt", "/tmp/\"b\".txt", ext), expected) << ext;
    }
}

TEST(TextReport, WithoutRows) {
    EXPECT_EQ(write_text_report({}, {}, {}, "a", "b", "txt"), "--- a\n+++ b\n");
    EXPECT_EQ(write_text_report({}, {}, {}, "a", "b", "html"),
              html_document("Relatório de comparação de texto",
                            "<table><tr><th>#</th><th>a</th><th>#</th><th>b</th></tr></table>"));
}

TEST(TextReport, RowsPastTheLinesAreBlank) {
    // Rows of an older comparison than the documents never read past them.
    std::vector<TextRow> rows = {{5, 0, TextRowKind::Changed}};
    // Left index 5 is past the only left line, so no - line is printed.
    EXPECT_EQ(write_text_report(rows, lines({"x"}), lines({"y"}), "a", "b", "txt"), "--- a\n+++ b\n+ y\n");
}

}  // namespace
}  // namespace miravel
