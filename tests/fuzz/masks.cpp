// Name masks: parsing never fails or crashes, and the wildcard matcher
// agrees with a plain table-driven matcher on patterns of "*", "?" and
// ordinary characters.

#include "engine/masks.h"
#include "engine/utf8.h"
#include "fuzz_check.h"

namespace {

// "*" takes any run of characters but "/", "?" any one character but "/".
bool reference_match(std::u32string_view p, std::u32string_view t) {
    std::vector<std::vector<char>> m(p.size() + 1, std::vector<char>(t.size() + 1, 0));
    m[p.size()][t.size()] = 1;
    for (std::size_t i = p.size(); i-- > 0;) {
        for (std::size_t j = t.size() + 1; j-- > 0;) {
            const bool more = j < t.size();
            if (p[i] == U'*') m[i][j] = m[i + 1][j] || (more && t[j] != U'/' && m[i][j + 1]);
            else if (p[i] == U'?') m[i][j] = more && t[j] != U'/' && m[i + 1][j + 1];
            else m[i][j] = more && p[i] == t[j] && m[i + 1][j + 1];
        }
    }
    return m[0][0];
}

std::u32string code_points(std::string_view text) {
    std::u32string out;
    for (unsigned char c : text) out += static_cast<char32_t>(c);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace miravel;
    auto cut = fuzz::parts(fuzz::as_text(data, size), 3);
    const std::string_view filters = cut[0], path = cut[1];

    Masks masks = parse_masks(filters);
    (void)masks_active(masks);
    (void)masks_accept_file(masks, path);
    for (const auto* list : {&masks.include_files, &masks.exclude_files, &masks.include_folders,
                             &masks.exclude_folders})
        for (const auto& pattern : *list) (void)mask_matches(pattern, path);

    // Byte values as code points keep the table small and cover "/".
    if (cut[1].size() <= 64 && cut[2].size() <= 64 && cut[2].find('[') == std::string_view::npos) {
        const std::u32string text = code_points(cut[1]), pattern = code_points(cut[2]);
        FUZZ_CHECK(wildcard_match(pattern, text) == reference_match(pattern, text));
    }
    return 0;
}
