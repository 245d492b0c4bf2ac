/*
 * Turns delimited text into records of cells by moving one position forward through the text: the
 * outer loop takes a record, the middle one a cell, and the innermost the quoted stretches that
 * open a cell. Pieces of a cell are appended to the output, then end_cell closes the cell and
 * end_record the record, so those calls must keep that order. A quote left open ends the reading
 * with an error, and the line number is worked out only then.
 */
#include "engine/csv_reader.h"

#include <fmt/format.h>

namespace miravel {

namespace {

std::size_t line_of(std::string_view text, std::size_t pos) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < pos; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
    }
    return line;
}

}  // namespace

Result<CsvRecords> read_csv_records(std::string_view text, char delimiter, std::size_t limit) {
    const char stops[] = {delimiter, '\r', '\n', '\0'};
    const std::string_view stop_set(stops, 3);
    const std::size_t n = text.size();
    CsvRecords out;
    if (n > TableRows::kMaxText) return make_err(std::string("o texto é grande demais para uma tabela"));
    // Every cell ends at a delimiter or a line end, or at the end of the text.
    std::size_t stops_seen = 1;
    for (char c : text) stops_seen += c == delimiter || c == '\n' || c == '\r';
    // An upper bound: delimiters inside quotes and both halves of a CRLF were counted too, hence
    // the shrink_to_fit at the end.
    out.records.reserve_cells(stops_seen);
    std::size_t pos = 0;
    while (pos < n) {
        if (text[pos] == '\n' || text[pos] == '\r') {  // an empty line
            pos += (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n') ? 2 : 1;
            continue;
        }
        for (;;) {
            if (pos < n && text[pos] == '"') {
                const std::size_t open = pos++;
                for (;;) {
                    const std::size_t q = text.find('"', pos);
                    if (q == std::string_view::npos) {
                        return make_err(fmt::format("as aspas abertas na linha {} não se fecham", line_of(text, open)));
                    }
                    out.records.append(text.substr(pos, q - pos));
                    pos = q + 1;
                    if (pos < n && text[pos] == '"') {
                        out.records.append("\"");
                        ++pos;
                        continue;
                    }
                    break;
                }
            }
            // Unquoted text, or what follows a closing quote, up to the field's end.
            const std::size_t end = std::min(text.find_first_of(stop_set, pos), n);
            out.records.append(text.substr(pos, end - pos));
            out.records.end_cell();
            pos = end;
            if (pos < n && text[pos] == delimiter) {
                // A delimiter calls for another cell even at the end of the text: "a," gives "a"
                // and an empty cell.
                ++pos;
                continue;
            }
            if (pos < n) pos += (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n') ? 2 : 1;
            break;
        }
        out.records.end_record();
        if (out.records.size() > limit) {
            out.over_limit = true;
            break;
        }
    }
    out.records.shrink_to_fit();
    return out;
}

}  // namespace miravel
