// Character diffs of two lines: the ranges lie inside each text, in order,
// apart, on character boundaries; they are empty only for equal texts; and
// what lies outside them on one side is found, in order, on the other (not
// equal, since nearby ranges of one side are joined).

#include "engine/textdiff.h"
#include "engine/utf8.h"
#include "fuzz_check.h"

namespace {

using namespace miravel;

bool on_boundary(std::string_view text, std::size_t at) {
    return at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

std::string outside(std::string_view text, const std::vector<ByteRange>& ranges) {
    std::string out;
    std::size_t pos = 0;
    for (const ByteRange& r : ranges) {
        FUZZ_CHECK(r.start >= pos && r.start < r.end && r.end <= text.size());
        if (is_valid_utf8(text)) FUZZ_CHECK(on_boundary(text, r.start) && on_boundary(text, r.end));
        out.append(text.substr(pos, r.start - pos));
        pos = r.end;
    }
    out.append(text.substr(pos));
    return out;
}

bool is_subsequence(std::string_view part, std::string_view whole) {
    std::size_t at = 0;
    for (char c : part) {
        at = whole.find(c, at);
        if (at == std::string_view::npos) return false;
        ++at;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto cut = fuzz::parts(fuzz::as_text(data, size), 2);
    const CharDiff diff = diff_chars(cut[0], cut[1]);
    const std::string left_rest = outside(cut[0], diff.left);
    const std::string right_rest = outside(cut[1], diff.right);
    FUZZ_CHECK((cut[0] == cut[1]) == (diff.left.empty() && diff.right.empty()));
    // Bytes that are not UTF-8 read as U+FFFD, equal to any other such byte.
    if (is_valid_utf8(cut[0]) && is_valid_utf8(cut[1])) {
        FUZZ_CHECK(is_subsequence(left_rest, cut[1]));
        FUZZ_CHECK(is_subsequence(right_rest, cut[0]));
    }
    return 0;
}
