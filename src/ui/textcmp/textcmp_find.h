#pragma once
// Case-insensitive search of a lower-cased needle in line texts: ASCII lines
// are folded on the fly, others go through the full Unicode lower-casing.

#include <cstdint>
#include <string>
#include <string_view>

namespace miravel {

class LoweredNeedle {
public:
    // `lowered` is already fully lower-cased.
    explicit LoweredNeedle(std::string lowered);
    bool found_in(std::string_view text) const;

private:
    std::string needle_;
    bool ascii_ = true;
    unsigned char first_lower_ = 0;
    unsigned char first_upper_ = 0;
};

}  // namespace miravel
