/*
 * Computes the icon as a function from a point in the unit square to a colour, then averages 16
 * such samples per pixel into straight-alpha bytes. The shapes are rounded boxes, tested by their
 * distance to an inner core box. Two converters move between straight and premultiplied alpha,
 * working in whole bytes, so a round trip can lose a little.
 */
#include "ui/widgets/icon.h"

#include <algorithm>
#include <cmath>

namespace miravel {

namespace {

struct Rgba {
    float r, g, b, a;
};

constexpr Rgba kNone{0, 0, 0, 0};
constexpr Rgba kDark{17, 59, 68, 255};
constexpr Rgba kTeal{45, 212, 191, 255};
constexpr Rgba kAmber{251, 191, 36, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

float sq(float v) { return v * v; }

// Squared distance from (x, y) to the axis-aligned segment box [x0,x1]x[y0,y1].
float dist2(float x, float y, float x0, float x1, float y0, float y1) {
    return sq(x - std::clamp(x, x0, x1)) + sq(y - std::clamp(y, y0, y1));
}

Rgba card_sample(float x, float y, float left, Rgba card) {
    if (x >= left) {
        struct Line {
            float ymin, ymax, xmax_off, x1_off, y0, y1;
            Rgba color;
        };
        const Line lines[] = {
            {0.30f, 0.34f, 0.19f, 0.172f, 0.318f, 0.322f, kDark},
            {0.41f, 0.45f, 0.15f, 0.132f, 0.428f, 0.432f, kDark},
            {0.5025f, 0.5775f, 0.23f, 0.212f, 0.5205f, 0.5595f, kWhite},
            {0.63f, 0.67f, 0.15f, 0.132f, 0.648f, 0.652f, kDark},
        };
        for (const auto& l : lines) {
            // A point belongs to the line when it lies within 0.018 of the core box (0.018 squared
            // is 0.000324). The limits tested first are that box grown by 0.018, as in 0.318 -
            // 0.018 = 0.30, and spare the distance for most points.
            if (y >= l.ymin && y <= l.ymax && x <= left + l.xmax_off &&
                dist2(x, y, left + 0.018f, left + l.x1_off, l.y0, l.y1) <= 0.000324f)
                return l.color;
        }
    }
    return card;
}

Rgba sample(float x, float y) {
    if (x < 0.02f || y < 0.02f || x > 0.98f || y > 0.98f) return kNone;
    // The core 0.24..0.76 grown by a corner radius of 0.22 gives a square from 0.02 to 0.98.
    if (dist2(x, y, 0.24f, 0.76f, 0.24f, 0.76f) > 0.0484f) return kNone;
    // The cards span 0.26 - 0.06 = 0.20 to 0.80 in y, so rows beyond that need no card test.
    if (y < 0.2f || y > 0.8f) return kDark;
    if (x >= 0.15f && x <= 0.46f && dist2(x, y, 0.21f, 0.40f, 0.26f, 0.74f) <= 0.0036f)
        return card_sample(x, y, 0.19f, kTeal);
    if (x >= 0.54f && x <= 0.85f && dist2(x, y, 0.60f, 0.79f, 0.26f, 0.74f) <= 0.0036f)
        return card_sample(x, y, 0.58f, kAmber);
    return kDark;
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

}  // namespace

std::vector<std::uint8_t> draw_icon(std::uint32_t n) {
    std::vector<std::uint8_t> out(std::size_t{n} * n * 4);
    const float nf = static_cast<float>(n);
    for (std::uint32_t py = 0; py < n; ++py) {
        for (std::uint32_t px = 0; px < n; ++px) {
            float sum_a = 0, sum_r = 0, sum_g = 0, sum_b = 0;
            for (int j = 0; j < 4; ++j) {
                for (int i = 0; i < 4; ++i) {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel, never on its
                    // edge.
                    float x = (static_cast<float>(px) + (static_cast<float>(i) + 0.5f) * 0.25f) / nf;
                    float y = (static_cast<float>(py) + (static_cast<float>(j) + 0.5f) * 0.25f) / nf;
                    Rgba s = sample(x, y);
                    float a = s.a / 255.0f;
                    sum_a += a;
                    // Weighting by alpha keeps empty samples from darkening the rim. With 8 of 16
                    // samples dark, red is 136 / 8 = 17 and alpha rounds to 128.
                    sum_r += a * s.r;
                    sum_g += a * s.g;
                    sum_b += a * s.b;
                }
            }
            std::uint8_t* p = &out[(std::size_t{py} * n + px) * 4];
            if (sum_a > 0) {
                p[0] = to_byte(sum_r / sum_a);
                p[1] = to_byte(sum_g / sum_a);
                p[2] = to_byte(sum_b / sum_a);
            }
            p[3] = to_byte(sum_a / 16.0f * 255.0f);
        }
    }
    return out;
}

std::vector<std::uint8_t> window_icon(std::uint32_t n) {
    std::vector<std::uint8_t> px = draw_icon(n);
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        unsigned a = px[i + 3];
        // Adding 127 rounds to the nearest byte: 200 at alpha 128 becomes 100.
        for (int c = 0; c < 3; ++c) px[i + c] = static_cast<std::uint8_t>((px[i + c] * a + 127) / 255);
    }
    return px;
}

std::vector<std::uint8_t> straight_alpha(const std::vector<std::uint8_t>& premultiplied) {
    std::vector<std::uint8_t> px = premultiplied;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        float a = px[i + 3];
        // Zero alpha would divide by zero, and full alpha needs no change.
        if (px[i + 3] == 0 || px[i + 3] == 255) continue;
        for (int c = 0; c < 3; ++c) {
            // 100 at alpha 128 gives 199.7, cut to 199. The clamp catches channels larger than
            // their alpha.
            float v = static_cast<float>(px[i + c]) * 255.0f / a + 0.5f;
            px[i + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
    }
    return px;
}

}  // namespace miravel
