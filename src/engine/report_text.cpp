/*
 * Renders the aligned rows of a text comparison, as a two-column HTML table or as plain text with
 * diff-like prefixes. The rows hold only indices into the two line lists, so both formatters fetch
 * the text through line_at, and an empty result means that side has nothing to show.
 */
#include "engine/report_text.h"

#include <fmt/format.h>

#include <iterator>
#include <optional>

#include "engine/report.h"

namespace miravel {

namespace {

// A row's line on one side; an index the list does not hold counts as no line.
std::optional<TextLineView> line_at(const LineList& lines, const std::optional<std::size_t>& index) {
    if (index && *index < lines.size()) return lines[*index];
    return std::nullopt;
}

// There is no default case, so a compiler that checks enum switches can point out a kind left out;
// the final return covers values outside the enum.
const char* html_class(TextRowKind kind) {
    switch (kind) {
        case TextRowKind::Equal: return "";
        case TextRowKind::Minor: return "min";
        case TextRowKind::Changed: return "dif";
        case TextRowKind::LeftOnly:
        case TextRowKind::RightOnly: return "so";
    }
    return "";
}

std::string html_report(const std::vector<TextRow>& rows, const LineList& left,
                        const LineList& right, std::string_view left_title,
                        std::string_view right_title) {
    std::string body;
    auto out = std::back_inserter(body);
    fmt::format_to(out, "<table><tr><th>#</th><th>{}</th><th>#</th><th>{}</th></tr>", html_escape(left_title),
                   html_escape(right_title));
    for (const TextRow& row : rows) {
        const auto l = line_at(left, row.left);
        const auto r = line_at(right, row.right);
        // Indices count from 0 and the shown numbers from 1, so index 4 prints as 5. Dereferencing
        // row.left is valid here because l holds a line only when the index is set. A side without
        // a line gets two empty cells.
        fmt::format_to(out, "<tr class=\"{}\"><td>{}</td><td><pre>{}</pre></td><td>{}</td><td><pre>{}</pre></td></tr>",
                       html_class(row.kind), l ? std::to_string(*row.left + 1) : std::string(),
                       l ? html_escape(l->text) : std::string(), r ? std::to_string(*row.right + 1) : std::string(),
                       r ? html_escape(r->text) : std::string());
    }
    body += "</table>";
    return html_document("Relatório de comparação de texto", body);
}

std::string plain_report(const std::vector<TextRow>& rows, const LineList& left,
                         const LineList& right, std::string_view left_title,
                         std::string_view right_title) {
    std::string out;
    auto line = [&out](std::string_view prefix, std::string_view text) {
        out += prefix;
        out += text;
        out.push_back('\n');
    };
    line("--- ", left_title);
    line("+++ ", right_title);
    for (const TextRow& row : rows) {
        const auto l = line_at(left, row.left);
        const auto r = line_at(right, row.right);
        // An equal row is printed once, with the left text if there is one, else the right; with
        // neither, only the two-space prefix remains.
        if (row.kind == TextRowKind::Equal) {
            const auto shown = l ? l : r;
            line("  ", shown ? std::string_view(shown->text) : std::string_view());
            continue;
        }
        // A changed row with both lines prints "- " and then "+ ", so a run of them alternates
        // instead of grouping all removals first. A one-sided row prints a single line.
        if (l) line("- ", l->text);
        if (r) line("+ ", r->text);
    }
    return out;
}

}  // namespace

std::string write_text_report(const std::vector<TextRow>& rows, const LineList& left,
                              const LineList& right, std::string_view left_title,
                              std::string_view right_title, std::string_view extension) {
    if (extension == "html") return html_report(rows, left, right, left_title, right_title);
    return plain_report(rows, left, right, left_title, right_title);
}

}  // namespace miravel
