// Text decoding and line splitting: never crashes, lines hold no line breaks
// and only the last has no ending, and encoding the decoded text in its own
// encoding gives back the very bytes.

#include "engine/textfile.h"
#include "engine/utf8.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace miravel;
    const std::string_view bytes = fuzz::as_text(data, size);

    auto decoded = decode_text(bytes);
    // Moved in, the lines point into the bytes themselves. Not yet for no
    // bytes at all: an empty vector hands memchr a null pointer there.
    auto moved = decode_text(Bytes(data, data + size));
    FUZZ_CHECK(decoded.ok() == moved.ok());
    if (decoded) {
        const LineList& lines = decoded->lines;
        FUZZ_CHECK(moved->lines == lines && moved->encoding == decoded->encoding);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            FUZZ_CHECK(lines[i].text.find_first_of("\r\n") == std::string_view::npos);
            if (i + 1 < lines.size()) FUZZ_CHECK(lines[i].ending != LineEnding::None);
        }
        const std::string joined = join_lines(lines);
        FUZZ_CHECK(is_valid_utf8(joined));
        FUZZ_CHECK(join_lines(moved->lines) == joined);
        FUZZ_CHECK(split_lines(joined) == lines);

        TextDocument doc;
        doc.lines = lines;
        doc.encoding = decoded->encoding;
        auto encoded = encode_text(doc);
        FUZZ_CHECK(encoded.ok());
        FUZZ_CHECK(*encoded == bytes);
    }

    // Splitting any text and joining the lines again is lossless.
    auto lines = split_lines(bytes);
    FUZZ_CHECK(join_lines(lines) == bytes);
    if (!bytes.empty()) FUZZ_CHECK(!lines.empty());
    return 0;
}
