// The delimited-text reader: never crashes, keeps to its limit, and what it
// reads, written back with every field quoted, reads back the same.

#include "engine/csv_reader.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace miravel;
    // The first two bytes choose the delimiter and the limit, and the rest is the text.
    if (size < 2) return 0;
    constexpr char kDelimiters[] = {',', ';', '\t', '|'};
    const char delimiter = kDelimiters[data[0] % 4];
    const std::size_t limit = data[1] % 64;
    const std::string_view text = fuzz::as_text(data + 2, size - 2);

    auto read = read_csv_records(text, delimiter, limit);
    if (!read) return 0;
    // One record beyond the limit may be returned, which is how going over it shows: with a limit
    // of 3, four records mean over_limit.
    FUZZ_CHECK(read->records.size() <= limit + 1);
    FUZZ_CHECK(read->over_limit == (read->records.size() > limit));
    if (read->over_limit) return 0;

    std::string written;
    for (const TableRow record : read->records) {
        FUZZ_CHECK(!record.empty());
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (i > 0) written += delimiter;
            written += '"';
            // A quote inside a quoted field is doubled, so a"b is written as "a""b". Delimiters
            // and line breaks need no change there.
            for (char c : record[i]) written.append(c == '"' ? 2 : 1, c);
            written += '"';
        }
        written += '\n';
    }
    // The first read stayed within this limit, so the same records must fit again.
    auto back = read_csv_records(written, delimiter, limit);
    FUZZ_CHECK(back.ok());
    FUZZ_CHECK(back->records == read->records);
    return 0;
}
