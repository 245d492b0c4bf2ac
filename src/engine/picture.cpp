/*
 * Decodes a picture into RGBA pixels and compares two such pictures pixel by pixel, giving a
 * result picture and pixel counts. compare_pictures sizes a canvas that holds both pictures at
 * their offset, and render walks it row by row. Each row is cut into the stretch both pictures
 * cover, which goes to both, and the stretches only one covers, which go to single. With SSE2
 * these work on four pixels at a time and leave the last few of a run to the scalar forms, so the
 * two must agree on every byte and count. One Counts runs through all rows of a render.
 */
#include "engine/picture.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/errortext.h"
#include "platform/picture_codec.h"

namespace miravel {

Result<PictureData> load_picture(const std::string& path) {
    auto decoded = decode_picture_file(path, PictureLimits{kMaxPictureSide, kMaxPictureSide, kMaxPictureBytes});
    if (!decoded) {
        const PictureError& e = decoded.error();
        // Only an Io error carries a system cause worth describing; the other kinds share one
        // general text.
        const std::string reason = e.kind == PictureErrorKind::Io
                                       ? describe_io_error(e.io)
                                       : "formato não reconhecido, arquivo danificado ou imagem grande demais";
        return make_err(fmt::format("Não foi possível abrir a imagem {}: {}", path, reason));
    }
    // img refers into the local result, so the pixel buffer can be moved out without copying it.
    RgbaImage& img = *decoded;
    return PictureData{img.width, img.height, std::move(img.pixels)};
}

namespace {

// The three add up to the canvas pixels covered by at least one picture; pixels covered by neither
// are not counted.
struct Counts {
    std::uint64_t equal = 0, tolerated = 0, differing = 0;
};

// weight must not exceed 100, because 100 - weight is computed unsigned and would wrap;
// compare_pictures caps it.
struct Params {
    std::uint32_t tolerance;
    std::uint32_t weight;  // of the left picture, 0..100
    bool ignore_tolerated;
};

// The weights add up to 100, so the result stays within 0..255. Alpha is ignored. For (200, 100,
// 50) the sum is 6000 + 5900 + 550 = 12450, which gives 124.
inline std::uint32_t luma_of(const std::uint8_t* p) { return (30u * p[0] + 59u * p[1] + 11u * p[2]) / 100u; }

// The casts keep only the low 8 bits, so callers must pass values up to 255. The formulas here do:
// the largest luma of 255 gives 255 / 2 + 120 = 247.
inline void put(std::uint8_t* out, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    out[0] = static_cast<std::uint8_t>(r);
    out[1] = static_cast<std::uint8_t>(g);
    out[2] = static_cast<std::uint8_t>(b);
    out[3] = static_cast<std::uint8_t>(a);
}

// The operands are unsigned, so the smaller is always taken from the larger to avoid wrapping.
inline std::uint32_t absdiff(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

// Scalar forms: the reference, and the tail of each row.
template <PictureMode M>
void both_scalar(std::uint8_t* out, const std::uint8_t* l, const std::uint8_t* r, std::size_t n, const Params& p,
                 Counts& c) {
    std::uint64_t equal = 0, tolerated = 0;
    for (std::size_t i = 0; i < n; ++i, out += 4, l += 4, r += 4) {
        // The largest difference over the four channels decides, alpha included, so pixels that
        // differ only in transparency are not equal. (10, 20, 30, 255) against (12, 20, 60, 255)
        // gives 30, which is over a tolerance of 25.
        const std::uint32_t d = std::max(std::max(absdiff(l[0], r[0]), absdiff(l[1], r[1])),
                                         std::max(absdiff(l[2], r[2]), absdiff(l[3], r[3])));
        const bool is_equal = d == 0;
        const bool is_tolerated = !is_equal && d <= p.tolerance;
        equal += is_equal;
        tolerated += is_tolerated;
        if constexpr (M == PictureMode::Tolerance) {
            const std::uint32_t luma = luma_of(l);
            // ignore_tolerated changes the colour only; the pixel has already been counted as
            // tolerated.
            if (is_equal || (is_tolerated && p.ignore_tolerated)) {
                const std::uint32_t g = luma / 3 + 40;
                put(out, g, g, g, 255);
            } else if (is_tolerated) {
                put(out, 40, 80, luma / 2 + 120, 255);
            } else {
                put(out, luma / 2 + 120, 30, 30, 255);
            }
        } else if constexpr (M == PictureMode::Interval) {
            // The step from 0 to 60 keeps the smallest difference visible against the black of
            // equal pixels. A difference of 1 gives 60, 128 gives 60 + 97 = 157 and 255 gives 255.
            const std::uint32_t v = is_equal ? 0 : 60 + d * 195 / 255;
            put(out, v, v, 0, 255);
        } else {
            // Both weights add up to 100, so no channel can pass 255. With a left weight of 25,
            // channels 200 and 100 give (5000 + 7500) / 100 = 125.
            const std::uint32_t w = p.weight, rw = 100 - p.weight;
            put(out, (l[0] * w + r[0] * rw) / 100, (l[1] * w + r[1] * rw) / 100, (l[2] * w + r[2] * rw) / 100,
                (l[3] * w + r[3] * rw) / 100);
        }
    }
    c.equal += equal;
    c.tolerated += tolerated;
    c.differing += n - equal - tolerated;
}

// `weight` is the present picture's share in a blend.
template <PictureMode M>
void single_scalar(std::uint8_t* out, const std::uint8_t* s, std::size_t n, std::uint32_t weight) {
    for (std::size_t i = 0; i < n; ++i, out += 4, s += 4) {
        if constexpr (M == PictureMode::Tolerance) {
            put(out, luma_of(s) / 2 + 120, 30, 30, 255);
        } else if constexpr (M == PictureMode::Interval) {
            put(out, 255, 255, 0, 255);
        } else {
            // Alpha is scaled as well, as if the absent picture were transparent black. A channel
            // of 200 at weight 50 becomes 100.
            put(out, s[0] * weight / 100, s[1] * weight / 100, s[2] * weight / 100, s[3] * weight / 100);
        }
    }
}

#if defined(__SSE2__)

// Four pixels at a time. Divisions by constants are high multiplications:
// for the ranges met here, x / 100 = mulhi(x, 5243) >> 3 (x <= 25500),
// x / 3 = mulhi(x, 21846) (x <= 255) and x / 255 = mulhi(x, 32897) >> 7
// (x <= 49725).

inline __m128i div100_16(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(5243)), 3); }

// The luma of four pixels, one per 32-bit lane.
inline __m128i luma4(__m128i px) {
    const __m128i zero = _mm_setzero_si128();
    // The multiply-add leaves two 32-bit sums per pixel, 30R + 59G and 11B + 0. The shifts by 32
    // below bring the second onto the first, and the shuffle then picks lanes 0 and 2 of each
    // half, where the complete sums lie.
    const __m128i coef = _mm_setr_epi16(30, 59, 11, 0, 30, 59, 11, 0);
    __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(px, zero), coef);
    __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(px, zero), coef);
    lo = _mm_add_epi32(lo, _mm_srli_epi64(lo, 32));
    hi = _mm_add_epi32(hi, _mm_srli_epi64(hi, 32));
    __m128i sums = _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(lo), _mm_castsi128_ps(hi), _MM_SHUFFLE(2, 0, 2, 0)));
    // Sums are at most 25500: divide as 16-bit values, then widen again.
    __m128i luma16 = div100_16(_mm_packs_epi32(sums, sums));
    return _mm_unpacklo_epi16(luma16, zero);
}

// Red for pixels over the tolerance: (luma / 2 + 120, 30, 30, 255).
inline __m128i red4(__m128i luma) {
    // Red is the lowest byte of a lane, as the bytes lie in memory in R, G, B, A order. It reaches
    // at most 247, so it stays clear of the constant bytes it is combined with.
    return _mm_or_si128(_mm_add_epi32(_mm_srli_epi32(luma, 1), _mm_set1_epi32(120)), _mm_set1_epi32(0xFF1E1E00));
}

inline __m128i blend_channels(__m128i l, __m128i r, __m128i w, __m128i rw) {
    const __m128i zero = _mm_setzero_si128();
    // Channels are widened to 16 bits for the products. With weights that add up to at most 100,
    // each sum is at most 25500, which fits the lane and the range div100_16 is exact for.
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(l, zero), w),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(r, zero), rw));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(l, zero), w),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(r, zero), rw));
    return _mm_packus_epi16(div100_16(lo), div100_16(hi));
}

inline std::uint64_t lane_sum(__m128i v) {
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    // The first lane is widened so that the whole addition runs in 64 bits.
    return std::uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
}

template <PictureMode M>
void both(std::uint8_t* out, const std::uint8_t* l, const std::uint8_t* r, std::size_t n, const Params& p,
          Counts& c) {
    const std::size_t blocks = n / 4;
    const __m128i zero = _mm_setzero_si128();
    const __m128i low_byte = _mm_set1_epi32(0xFF);
    const __m128i tol = _mm_set1_epi32(static_cast<int>(p.tolerance));
    const __m128i ignore = p.ignore_tolerated ? _mm_set1_epi32(-1) : zero;
    const __m128i w = _mm_set1_epi16(static_cast<short>(p.weight));
    const __m128i rw = _mm_set1_epi16(static_cast<short>(100 - p.weight));
    // A lane gains at most one per block, and a run is at most 12000 pixels wide, so 3000 blocks
    // are far from overflowing 32 bits.
    __m128i equal = zero, over = zero;  // per-lane counts, subtracted as -1 masks
    for (std::size_t b = 0; b < blocks; ++b) {
        const __m128i L = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + b * 16));
        const __m128i R = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + b * 16));
        __m128i res;
        if constexpr (M == PictureMode::Blend) {
            res = blend_channels(L, R, w, rw);
        }
        // Saturating subtraction gives zero in the direction that would go negative, so joining
        // both directions yields the absolute difference of each byte.
        __m128i ad = _mm_or_si128(_mm_subs_epu8(L, R), _mm_subs_epu8(R, L));
        // Folds the four channel differences of a pixel into its lowest byte: the shift by 16
        // compares bytes 0 and 1 with 2 and 3, the shift by 8 compares the two results. The upper
        // bytes hold leftovers, hence the mask that follows.
        ad = _mm_max_epu8(ad, _mm_srli_epi32(ad, 16));
        ad = _mm_max_epu8(ad, _mm_srli_epi32(ad, 8));
        const __m128i d = _mm_and_si128(ad, low_byte);
        const __m128i is_equal = _mm_cmpeq_epi32(d, zero);
        // The comparison is signed, which is fine because both sides lie within 0..255. With a
        // tolerance of 0 every unequal pixel is over.
        const __m128i is_over = _mm_cmpgt_epi32(d, tol);
        equal = _mm_sub_epi32(equal, is_equal);
        over = _mm_sub_epi32(over, is_over);
        if constexpr (M == PictureMode::Tolerance) {
            const __m128i luma = luma4(L);
            const __m128i is_tol = _mm_andnot_si128(_mm_or_si128(is_equal, is_over), _mm_set1_epi32(-1));
            const __m128i as_grey = _mm_or_si128(is_equal, _mm_and_si128(is_tol, ignore));
            // Grey (g, g, g, 255) with g = luma / 3 + 40.
            __m128i g = _mm_add_epi32(_mm_mulhi_epu16(luma, _mm_set1_epi16(21846)), _mm_set1_epi32(40));
            g = _mm_and_si128(g, low_byte);
            const __m128i grey =
                _mm_or_si128(_mm_or_si128(g, _mm_slli_epi32(g, 8)), _mm_or_si128(_mm_slli_epi32(g, 16), _mm_set1_epi32(
                                                                                                          static_cast<int>(0xFF000000u))));
            // Blue (40, 80, luma / 2 + 120, 255).
            const __m128i blue = _mm_or_si128(
                _mm_slli_epi32(_mm_add_epi32(_mm_srli_epi32(luma, 1), _mm_set1_epi32(120)), 16),
                _mm_set1_epi32(static_cast<int>(0xFF005028u)));
            // The three masks exclude each other and together cover every lane, so the OR picks
            // exactly one colour per pixel.
            res = _mm_or_si128(_mm_and_si128(as_grey, grey),
                               _mm_or_si128(_mm_and_si128(_mm_andnot_si128(as_grey, is_tol), blue),
                                            _mm_and_si128(is_over, red4(luma))));
        } else if constexpr (M == PictureMode::Interval) {
            // (v, v, 0, 255) with v = 60 + d * 195 / 255, and black where equal.
            __m128i d16 = _mm_packs_epi32(d, d);
            // The product reaches 255 * 195 = 49725, beyond the signed 16-bit range, so the high
            // multiplication must be the unsigned one. The cast of 32897 keeps its bits, which
            // that multiplication reads as unsigned.
            __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(d16, _mm_set1_epi16(195)),
                                                       _mm_set1_epi16(static_cast<short>(32897))),
                                       7);
            __m128i v = _mm_add_epi32(_mm_unpacklo_epi16(q, zero), _mm_set1_epi32(60));
            // Clearing v where the pixels are equal undoes the added 60; the alpha set afterwards
            // makes the result opaque black.
            v = _mm_andnot_si128(is_equal, v);
            res = _mm_or_si128(_mm_or_si128(v, _mm_slli_epi32(v, 8)), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b * 16), res);
    }
    const std::uint64_t eq = lane_sum(equal), ov = lane_sum(over);
    c.equal += eq;
    c.differing += ov;
    // What is neither equal nor over is tolerated. Only whole blocks are counted here, since
    // both_scalar adds its own pixels.
    c.tolerated += blocks * 4 - eq - ov;
    // Zero to three pixels remain. A run of 10 has two blocks, so done is 8 and the scalar form
    // handles the last 2.
    const std::size_t done = blocks * 4;
    both_scalar<M>(out + done * 4, l + done * 4, r + done * 4, n - done, p, c);
}

template <PictureMode M>
void single(std::uint8_t* out, const std::uint8_t* s, std::size_t n, std::uint32_t weight, Counts& c) {
    const std::size_t blocks = n / 4;
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
    for (std::size_t b = 0; b < blocks; ++b) {
        const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + b * 16));
        __m128i res;
        if constexpr (M == PictureMode::Tolerance) {
            res = red4(luma4(S));
        } else if constexpr (M == PictureMode::Interval) {
            // Yellow, the colour both gives to the largest possible difference.
            res = _mm_set1_epi32(static_cast<int>(0xFF00FFFFu));
        } else {
            res = blend_channels(S, zero, w, zero);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b * 16), res);
    }
    const std::size_t done = blocks * 4;
    single_scalar<M>(out + done * 4, s + done * 4, n - done, weight);
    // single_scalar does not count, so the whole run is added here, tail included.
    c.differing += n;
}

#else

template <PictureMode M>
void both(std::uint8_t* out, const std::uint8_t* l, const std::uint8_t* r, std::size_t n, const Params& p,
          Counts& c) {
    both_scalar<M>(out, l, r, n, p, c);
}

template <PictureMode M>
void single(std::uint8_t* out, const std::uint8_t* s, std::size_t n, std::uint32_t weight, Counts& c) {
    single_scalar<M>(out, s, n, weight);
    c.differing += n;
}

#endif

// The end is exclusive, and a default Span is empty. An end before the begin also counts as empty,
// which render relies on for pictures that do not meet.
struct Span {
    std::int64_t begin = 0, end = 0;  // output columns
    bool empty() const { return begin >= end; }
};

// A range wholly outside the canvas collapses to an empty one: clip(-50, -10, 100) gives 0..0.
Span clip(std::int64_t begin, std::int64_t end, std::int64_t width) {
    return Span{std::clamp<std::int64_t>(begin, 0, width), std::clamp<std::int64_t>(end, 0, width)};
}

// The rows that the pixel buffer really holds: a buffer shorter than its
// stated size is never read past its end.
std::int64_t complete_rows(const PictureData& p) {
    // Avoids a division by zero below.
    if (p.width == 0) return 0;
    return std::min<std::int64_t>(p.height, static_cast<std::int64_t>(p.pixels.size() / (std::size_t{p.width} * 4)));
}

template <PictureMode M>
Counts render(const PictureData& L, const PictureData& R, std::int64_t dx, std::int64_t dy, std::int64_t W,
              std::int64_t H, const Params& p, std::uint8_t* out) {
    Counts c;
    // The canvas begins at the smaller of the two origins, so no start is negative. With dx = -3
    // the left picture starts at column 3 and the right at 0; with dx = 5 they start at 0 and 5.
    // compare_pictures must derive ox and oy the same way, or the canvas size would not fit.
    const std::int64_t ox = std::min<std::int64_t>(0, dx), oy = std::min<std::int64_t>(0, dy);
    // Where each picture starts on the output.
    const std::int64_t lx = -ox, ly = -oy, rx = dx - ox, ry = dy - oy;
    const Span lspan = clip(lx, lx + L.width, W), rspan = clip(rx, rx + R.width, W);
    const std::int64_t lh = complete_rows(L), rh = complete_rows(R);
    for (std::int64_t y = 0; y < H; ++y) {
        const bool has_l = y >= ly && y < ly + lh && !lspan.empty();
        const bool has_r = y >= ry && y < ry + rh && !rspan.empty();
        if (!has_l && !has_r) continue;
        std::uint8_t* row = out + y * W * 4;
        // A row pointer is null when its picture has no pixels on this row; lpix and rpix may be
        // used only under the matching flag.
        const std::uint8_t* lrow = has_l ? L.pixels.data() + (y - ly) * std::int64_t{L.width} * 4 : nullptr;
        const std::uint8_t* rrow = has_r ? R.pixels.data() + (y - ry) * std::int64_t{R.width} * 4 : nullptr;
        auto lpix = [&](std::int64_t x) { return lrow + (x - lx) * 4; };
        auto rpix = [&](std::int64_t x) { return rrow + (x - rx) * 4; };
        Span overlap;
        if (has_l && has_r) {
            overlap = Span{std::max(lspan.begin, rspan.begin), std::min(lspan.end, rspan.end)};
        }
        if (!overlap.empty()) {
            both<M>(row + overlap.begin * 4, lpix(overlap.begin), rpix(overlap.begin),
                    static_cast<std::size_t>(overlap.end - overlap.begin), p, c);
        }
        // The parts of one picture's span outside the overlap.
        auto alone = [&](const Span& s, bool left) {
            // Without an overlap the whole span is one part. Otherwise it is what lies before and
            // after: with left 0..10 and right 4..14 the overlap is 4..10, leaving 0..4 for the
            // left and 10..14 for the right. Empty parts are skipped.
            Span parts[2] = {s, {}};
            if (!overlap.empty()) {
                parts[0] = Span{s.begin, std::min(s.end, overlap.begin)};
                parts[1] = Span{std::max(s.begin, overlap.end), s.end};
            }
            for (const Span& part : parts) {
                if (part.empty()) continue;
                const std::uint8_t* src = left ? lpix(part.begin) : rpix(part.begin);
                single<M>(row + part.begin * 4, src, static_cast<std::size_t>(part.end - part.begin),
                          left ? p.weight : 100 - p.weight, c);
            }
        };
        if (has_l) alone(lspan, true);
        if (has_r) alone(rspan, false);
    }
    return c;
}

}  // namespace

PictureDiff compare_pictures(const PictureData& left, const PictureData& right, const PictureDiffOptions& options) {
    const std::int64_t limit = kMaxPictureSide;
    const std::int64_t dx = std::clamp<std::int64_t>(options.offset_x, -limit, limit);
    const std::int64_t dy = std::clamp<std::int64_t>(options.offset_y, -limit, limit);
    const std::int64_t ox = std::min<std::int64_t>(0, dx), oy = std::min<std::int64_t>(0, dy);
    // The canvas spans both pictures. With a left width of 100, a right width of 80 and dx = -30,
    // the right end is max(100, 50) and W is 100 + 30 = 130. The minimum of 1 covers two empty
    // pictures, and whatever lies past the limit is cut off by clip.
    const std::int64_t W = std::clamp<std::int64_t>(std::max<std::int64_t>(left.width, dx + right.width) - ox, 1, limit);
    const std::int64_t H =
        std::clamp<std::int64_t>(std::max<std::int64_t>(left.height, dy + right.height) - oy, 1, limit);

    PictureDiff diff;
    diff.image.width = static_cast<std::uint32_t>(W);
    diff.image.height = static_cast<std::uint32_t>(H);
    // render skips pixels that neither picture covers, so this zero fill is what makes them
    // transparent black.
    diff.image.pixels.assign(static_cast<std::size_t>(W * H * 4), 0);
    const Params p{options.tolerance, std::min<std::uint32_t>(options.blend_left, 100), options.ignore_tolerated};
    Counts c;
    std::uint8_t* out = diff.image.pixels.data();
    // The mode becomes a template argument here, so the pixel loops do not test it.
    switch (options.mode) {
        case PictureMode::Tolerance: c = render<PictureMode::Tolerance>(left, right, dx, dy, W, H, p, out); break;
        case PictureMode::Interval: c = render<PictureMode::Interval>(left, right, dx, dy, W, H, p, out); break;
        case PictureMode::Blend: c = render<PictureMode::Blend>(left, right, dx, dy, W, H, p, out); break;
    }
    diff.equal = c.equal;
    diff.tolerated = c.tolerated;
    diff.differing = c.differing;
    return diff;
}

}  // namespace miravel
