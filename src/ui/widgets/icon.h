#pragma once
// The program's icon, painted from shapes: a dark teal rounded square with a
// teal card and an amber card, each with four short lines.

#include <cstdint>
#include <vector>

namespace miravel {

// n x n straight-alpha RGBA, rows from the top, 4 x 4 supersampled.
std::vector<std::uint8_t> draw_icon(std::uint32_t n);

// The same picture with premultiplied alpha, as the toolkit keeps it.
std::vector<std::uint8_t> window_icon(std::uint32_t n);

// Back from premultiplied to straight alpha: a colour channel c of a pixel
// with alpha strictly between 0 and 255 becomes c * 255 / a + 0.5, limited to
// 0..255 and cut to an integer.
std::vector<std::uint8_t> straight_alpha(const std::vector<std::uint8_t>& premultiplied);

}  // namespace miravel
