/*
 * Checks the rows chosen for a folder report and the exact text written as CSV, plain text and
 * HTML. The comparison trees are built in memory, without reading a disk: leaves get their status
 * by hand, and roll_up_status derives that of the folders. The finished tree goes to report_rows
 * or write_folder_report, whose output is compared mostly as one whole string.
 */
#include "engine/report_folder.h"

#include <gtest/gtest.h>

#include "engine/errortext.h"
#include "engine/report.h"

namespace miravel {
namespace {

constexpr FileTime kT1 = kUnixEpochTicks + 17000000000000000LL;
// Left entries carry kT1 and right ones kT2, so swapped date columns would show up.
constexpr FileTime kT2 = kT1 + 36000000000LL;

ListingEntry entry(std::uint64_t size, FileTime t, bool dir = false) { return ListingEntry{size, t, false, dir}; }

// The optionals say whether a side exists: a size of 0 is a present, empty file, std::nullopt an
// absent one. The status is taken as given and not derived from sizes or times.
CompareNode file(std::string rel, std::string name, EntryStatus status, std::optional<std::uint64_t> left,
                 std::optional<std::uint64_t> right) {
    CompareNode n;
    n.rel_path = std::move(rel);
    n.name = name;
    if (left) n.left = entry(*left, kT1);
    if (right) n.right = entry(*right, kT2);
    n.status = status;
    return n;
}

// Sets no status and gives the folder's own entries size 0, so roll_up_status has to run on the
// finished tree before a report is made.
CompareNode folder(std::string rel, std::string name, bool left, bool right, std::vector<CompareNode> children) {
    CompareNode n;
    n.rel_path = std::move(rel);
    n.name = name;
    n.is_dir = true;
    if (left) n.left = entry(0, kT1, true);
    if (right) n.right = entry(0, kT2, true);
    n.children = std::move(children);
    return n;
}

// sub/ (left only) holding a.txt; -x.txt differs; a name that needs
// escaping, right only; same/ all equal; deep/d1/f.txt differs.
FolderComparison sample() {
    FolderComparison c;
    c.left_root = "/dados/<esq>";
    c.right_root = "/dados/\"dir\"";
    c.root = folder("", "", true, true,
                    {
                        folder("sub", "sub", true, false,
                               {file("sub/a.txt", "a.txt", EntryStatus::LeftOnly, 1234567, std::nullopt)}),
                        file("-x.txt", "-x.txt", EntryStatus::Different, 10, 12),
                        file("q\"<&>'.txt", "q\"<&>'.txt", EntryStatus::RightOnly, std::nullopt, 5),
                        folder("same", "same", true, true, {file("same/s.txt", "s.txt", EntryStatus::Same, 1, 1)}),
                        folder("deep", "deep", true, true,
                               {folder("deep/d1", "d1", true, true,
                                       {file("deep/d1/f.txt", "f.txt", EntryStatus::LeftNewer, 7, 7),
                                        file("deep/d1/g.txt", "g.txt", EntryStatus::Same, 3, 3)})}),
                    });
    // Runs after the tree is complete, since folders take their status from their content: deep
    // becomes Different through the LeftNewer file two levels down.
    roll_up_status(c.root);
    return c;
}

std::vector<std::string> paths(const CompareNode& root, bool differences_only) {
    std::vector<const CompareNode*> rows;
    report_rows(root, differences_only, rows);
    std::vector<std::string> out;
    for (const CompareNode* n : rows) out.push_back(n->rel_path);
    return out;
}

// The root itself is not a row. With differences only, ten rows become seven: same, same/s.txt and
// deep/d1/g.txt are dropped.
TEST(ReportRows, PreOrderAndDifferencesOnly) {
    FolderComparison c = sample();
    EXPECT_EQ(paths(c.root, false),
              (std::vector<std::string>{"sub", "sub/a.txt", "-x.txt", "q\"<&>'.txt", "same", "same/s.txt", "deep",
                                        "deep/d1", "deep/d1/f.txt", "deep/d1/g.txt"}));
    // The all-equal folder goes with its content; the path down to the
    // differing file stays, and so does the equal file beside it.
    EXPECT_EQ(paths(c.root, true), (std::vector<std::string>{"sub", "sub/a.txt", "-x.txt", "q\"<&>'.txt", "deep",
                                                             "deep/d1", "deep/d1/f.txt"}));
}

TEST(FolderReport, Csv) {
    FolderComparison c = sample();
    const std::string t1 = format_datetime(kT1), t2 = format_datetime(kT2);
    // The text starts with a UTF-8 byte order mark, and lines end in CRLF. Header names are
    // unquoted; data fields are quoted, with inner quotes doubled. An absent side leaves two empty
    // fields. Folder sizes are sums that include unlisted files: deep shows 7 + 3 = 10 although
    // g.txt has no row.
    const std::string expected =
        "\xEF\xBB\xBF"
        "Caminho;Tipo;Situação;Tamanho esquerda;Modificado esquerda;Tamanho direita;Modificado direita\r\n"
        "\"sub\";\"pasta\";\"só na esquerda\";\"1234567\";\"" + t1 + "\";\"\";\"\"\r\n"
        "\"sub/a.txt\";\"arquivo\";\"só na esquerda\";\"1234567\";\"" + t1 + "\";\"\";\"\"\r\n"
        "\"'-x.txt\";\"arquivo\";\"diferente\";\"10\";\"" + t1 + "\";\"12\";\"" + t2 + "\"\r\n"
        "\"q\"\"<&>'.txt\";\"arquivo\";\"só na direita\";\"\";\"\";\"5\";\"" + t2 + "\"\r\n"
        "\"deep\";\"pasta\";\"diferente\";\"10\";\"" + t1 + "\";\"10\";\"" + t2 + "\"\r\n"
        "\"deep/d1\";\"pasta\";\"diferente\";\"10\";\"" + t1 + "\";\"10\";\"" + t2 + "\"\r\n"
        "\"deep/d1/f.txt\";\"arquivo\";\"esquerda mais nova\";\"7\";\"" + t1 + "\";\"7\";\"" + t2 + "\"\r\n";
    EXPECT_EQ(write_folder_report(c, "csv", true), expected);
}

TEST(FolderReport, CsvFieldsThatLookLikeFormulas) {
    FolderComparison c;
    c.root = folder("", "", true, true, {});
    for (const char* name : {"+a", "=1+1", "@x", "\tt", "\rr", "a-b"}) {
        c.root.children.push_back(file(name, name, EntryStatus::LeftOnly, 0, std::nullopt));
    }
    roll_up_status(c.root);
    std::string csv = write_folder_report(c, "csv", false);
    // A leading +, =, @, tab or carriage return gets an apostrophe in front, so that a spreadsheet
    // reads text. The hyphen inside a-b does not count; its pattern starts at the line break, so
    // an added apostrophe would break the match.
    for (const char* field : {"\"'+a\";", "\"'=1+1\";", "\"'@x\";", "\"'\tt\";", "\"'\rr\";", "\r\n\"a-b\";"}) {
        EXPECT_NE(csv.find(field), std::string::npos) << field;
    }
}

TEST(FolderReport, PlainText) {
    FolderComparison c = sample();
    // The status is padded to 23 characters, not bytes: the accented letter takes two bytes, yet
    // the paths still line up. Folders end in a slash, and nothing is escaped.
    EXPECT_EQ(write_folder_report(c, "txt", true),
              "Relatório de comparação de pastas\n"
              "Esquerda: /dados/<esq>\n"
              "Direita:  /dados/\"dir\"\n"
              "\n"
              "só na esquerda         sub/\n"
              "só na esquerda         sub/a.txt\n"
              "diferente              -x.txt\n"
              "só na direita          q\"<&>'.txt\n"
              "diferente              deep/\n"
              "diferente              deep/d1/\n"
              "esquerda mais nova     deep/d1/f.txt\n");
    // Any extension but "html" and "csv" is plain text, compared exactly.
    EXPECT_EQ(write_folder_report(c, "HTML", true), write_folder_report(c, "txt", true));
    EXPECT_EQ(write_folder_report(c, "", true), write_folder_report(c, "txt", true));
}

TEST(FolderReport, Html) {
    FolderComparison c = sample();
    const std::string t1 = format_datetime(kT1), t2 = format_datetime(kT2);
    // Equal rows are included here and get an empty class. One-sided rows use so, other
    // differences dif, including the newer file. An absent side leaves a cell with just the space
    // between size and date.
    const std::string body =
        "<p>Esquerda: /dados/&lt;esq&gt;<br>Direita: /dados/&quot;dir&quot;</p><table><tr><th>Caminho</th>"
        "<th>Situação</th><th>Esquerda</th><th>Direita</th></tr>"
        "<tr class=\"so\"><td>sub/</td><td>só na esquerda</td><td>1234567 " + t1 + "</td><td> </td></tr>"
        "<tr class=\"so\"><td>sub/a.txt</td><td>só na esquerda</td><td>1234567 " + t1 + "</td><td> </td></tr>"
        "<tr class=\"dif\"><td>-x.txt</td><td>diferente</td><td>10 " + t1 + "</td><td>12 " + t2 + "</td></tr>"
        "<tr class=\"so\"><td>q&quot;&lt;&amp;&gt;'.txt</td><td>só na direita</td><td> </td><td>5 " + t2 +
        "</td></tr>"
        "<tr class=\"\"><td>same/</td><td>igual</td><td>1 " + t1 + "</td><td>1 " + t2 + "</td></tr>"
        "<tr class=\"\"><td>same/s.txt</td><td>igual</td><td>1 " + t1 + "</td><td>1 " + t2 + "</td></tr>"
        "<tr class=\"dif\"><td>deep/</td><td>diferente</td><td>10 " + t1 + "</td><td>10 " + t2 + "</td></tr>"
        "<tr class=\"dif\"><td>deep/d1/</td><td>diferente</td><td>10 " + t1 + "</td><td>10 " + t2 + "</td></tr>"
        "<tr class=\"dif\"><td>deep/d1/f.txt</td><td>esquerda mais nova</td><td>7 " + t1 + "</td><td>7 " + t2 +
        "</td></tr>"
        "<tr class=\"\"><td>deep/d1/g.txt</td><td>igual</td><td>3 " + t1 + "</td><td>3 " + t2 + "</td></tr>"
        "</table>";
    EXPECT_EQ(write_folder_report(c, "html", false), html_document("Relatório de comparação de pastas", body));
}

TEST(HtmlEscape, AmpersandFirstApostropheKept) {
    // Escaping the ampersand last would turn the new &lt; into &amp;lt;. Text that already looks
    // escaped is escaped again, so &amp; becomes &amp;amp;.
    EXPECT_EQ(html_escape("a<b & \"c\" 'd' &amp;>"), "a&lt;b &amp; &quot;c&quot; 'd' &amp;amp;&gt;");
    EXPECT_EQ(html_escape(""), "");
    // The title is escaped in both places, while the body is inserted as it stands, so whoever
    // builds the body must escape its text.
    EXPECT_EQ(html_document("A&B", "<p>x</p>"),
              "<!doctype html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>A&amp;B</title><style>"
              "body{font-family:sans-serif;margin:24px;color:#111}table{border-collapse:collapse;width:100%}"
              "td,th{border:1px solid #ccc;padding:3px 8px;text-align:left;vertical-align:top}"
              "pre{margin:0;white-space:pre-wrap}.dif{background:#fde2e2}.min{background:#e3ecff}"
              ".so{background:#efe3ff}</style></head><body><h1>A&amp;B</h1><p>x</p>"
              "<p>Gerado pelo Miravel.</p></body></html>");
}

}  // namespace
}  // namespace miravel
