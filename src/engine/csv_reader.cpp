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
    std::size_t pos = 0;
    while (pos < n) {
        if (text[pos] == '\n' || text[pos] == '\r') {  // an empty line
            pos += (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n') ? 2 : 1;
            continue;
        }
        std::vector<std::string> record;
        for (;;) {
            std::string field;
            if (pos < n && text[pos] == '"') {
                const std::size_t open = pos++;
                for (;;) {
                    const std::size_t q = text.find('"', pos);
                    if (q == std::string_view::npos) {
                        return make_err(fmt::format("as aspas abertas na linha {} não se fecham", line_of(text, open)));
                    }
                    field.append(text, pos, q - pos);
                    pos = q + 1;
                    if (pos < n && text[pos] == '"') {
                        field.push_back('"');
                        ++pos;
                        continue;
                    }
                    break;
                }
            }
            // Unquoted text, or what follows a closing quote, up to the field's end.
            const std::size_t end = std::min(text.find_first_of(stop_set, pos), n);
            field.append(text, pos, end - pos);
            pos = end;
            record.push_back(std::move(field));
            if (pos < n && text[pos] == delimiter) {
                ++pos;
                continue;
            }
            if (pos < n) pos += (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n') ? 2 : 1;
            break;
        }
        out.records.push_back(std::move(record));
        if (out.records.size() > limit) {
            out.over_limit = true;
            break;
        }
    }
    return out;
}

}  // namespace miravel
