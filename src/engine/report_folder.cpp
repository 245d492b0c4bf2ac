/*
 * Flattens a comparison tree into a list of node pointers, then hands that list to one of three
 * formatters, which builds the whole report in memory as a string. The pointers reach into the
 * comparison's own nodes, so its tree must not change while the list is in use. Parents come
 * before their children, and the formatters keep that order.
 */
#include "engine/report_folder.h"

#include <fmt/format.h>

#include <iterator>

#include "engine/errortext.h"
#include "engine/report.h"

namespace miravel {

namespace {

struct Side {
    std::string size;  // plain digits; empty when the side has no entry
    std::string time;
};

Side side_of(const CompareNode& node, bool left) {
    const auto& entry = left ? node.left : node.right;
    if (!entry) return {};
    return Side{std::to_string(total_size(node, left)), format_datetime(entry->modified)};
}

// The names must match the rules in html_document's style sheet. Any status not listed is shown as
// "dif".
const char* html_class(EntryStatus s) {
    switch (s) {
        case EntryStatus::Same: return "";
        case EntryStatus::LeftOnly:
        case EntryStatus::RightOnly: return "so";
        default: return "dif";
    }
}

// Quoted, quotes doubled, and an apostrophe before a leading character that
// a spreadsheet would take for the start of a formula.
void append_csv_field(std::string& out, std::string_view field) {
    out.push_back('"');
    // Only the first character decides, and the apostrophe goes inside the quotes: =1+1 is written
    // as "'=1+1". An empty field becomes a bare pair of quotes.
    if (!field.empty() && (field[0] == '+' || field[0] == '-' || field[0] == '=' || field[0] == '@' ||
                           field[0] == '\t' || field[0] == '\r')) {
        out.push_back('\'');
    }
    for (char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "Situação" is 10 bytes but
// counts as 8.
std::size_t code_points(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::string html_report(const FolderComparison& cmp, const std::vector<const CompareNode*>& rows) {
    std::string body = fmt::format(
        "<p>Esquerda: {}<br>Direita: {}</p><table><tr><th>Caminho</th><th>Situação</th><th>Esquerda</th>"
        "<th>Direita</th></tr>",
        html_escape(cmp.left_root), html_escape(cmp.right_root));
    for (const CompareNode* n : rows) {
        const Side l = side_of(*n, true), r = side_of(*n, false);
        fmt::format_to(std::back_inserter(body), "<tr class=\"{}\"><td>{}{}</td><td>{}</td><td>{} {}</td><td>{} {}</td></tr>",
                            html_class(n->status), html_escape(n->rel_path), n->is_dir ? "/" : "",
                            html_escape(entry_status_label(n->status)), l.size, l.time, r.size, r.time);
    }
    body += "</table>";
    return html_document("Relatório de comparação de pastas", body);
}

std::string csv_report(const std::vector<const CompareNode*>& rows) {
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding of the accented
    // text.
    std::string out = "\xEF\xBB\xBF";
    // The column order here must match the order of the fields array below.
    out += "Caminho;Tipo;Situação;Tamanho esquerda;Modificado esquerda;Tamanho direita;Modificado direita\r\n";
    for (const CompareNode* n : rows) {
        const Side l = side_of(*n, true), r = side_of(*n, false);
        // The views borrow the strings of l and r, so those must stay named locals until the row
        // is written.
        const std::string_view fields[] = {n->rel_path, n->is_dir ? "pasta" : "arquivo", entry_status_label(n->status),
                                           l.size,      l.time,                        r.size,
                                           r.time};
        bool first = true;
        for (std::string_view f : fields) {
            if (!first) out.push_back(';');
            first = false;
            append_csv_field(out, f);
        }
        out += "\r\n";
    }
    return out;
}

std::string text_report(const FolderComparison& cmp, const std::vector<const CompareNode*>& rows) {
    std::string out = "Relatório de comparação de pastas\n";
    out += fmt::format("Esquerda: {}\nDireita:  {}\n\n", cmp.left_root, cmp.right_root);
    for (const CompareNode* n : rows) {
        const std::string_view label = entry_status_label(n->status);
        out += label;
        // Pads by characters, not bytes, so accented labels line up: a label of 8 gets 14 spaces
        // plus the separator. The min keeps the unsigned subtraction from wrapping on a label
        // longer than 22, which then gets just the separator.
        out.append(22 - std::min<std::size_t>(22, code_points(label)), ' ');
        out.push_back(' ');
        out += n->rel_path;
        if (n->is_dir) out.push_back('/');
        out.push_back('\n');
    }
    return out;
}

}  // namespace

// Appends without clearing `rows` and leaves out `node` itself. The recursion goes as deep as the
// folder tree.
void report_rows(const CompareNode& node, bool differences_only, std::vector<const CompareNode*>& rows) {
    for (const CompareNode& child : node.children) {
        if (differences_only && !child.has_differences()) continue;
        rows.push_back(&child);
        report_rows(child, differences_only, rows);
    }
}

std::string write_folder_report(const FolderComparison& comparison, std::string_view extension,
                                bool differences_only) {
    std::vector<const CompareNode*> rows;
    report_rows(comparison.root, differences_only, rows);
    // The match is exact, so "HTML" or ".html" ends up as plain text.
    if (extension == "html") return html_report(comparison, rows);
    if (extension == "csv") return csv_report(rows);
    return text_report(comparison, rows);
}

}  // namespace miravel
