// PNG through libpng, whose transforms expand every colour type, a
// transparent colour included, to straight 8-bit RGBA.

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "platform/picture_decoder.h"

namespace miravel::picture_io {

namespace {

// libpng gets this one object twice, as its I/O pointer and as its error pointer, so it must
// outlive the png struct.
struct PngState {
    const Window* window = nullptr;
    std::uint64_t pos = 0;
    char message[200] = "";
};

// libpng expects exactly n bytes or an error, so short reads are joined here. png_error does not
// return, so got is positive below it.
void png_read_from(png_structp png, png_bytep out, png_size_t n) {
    auto* s = static_cast<PngState*>(png_get_io_ptr(png));
    std::size_t done = 0;
    while (done < n) {
        std::int64_t got = s->window->read_some(s->pos, out + done, n - done);
        if (got <= 0) png_error(png, got < 0 ? "erro de leitura" : "fim do arquivo antes do fim da imagem");
        s->pos += static_cast<std::uint64_t>(got);
        done += static_cast<std::size_t>(got);
    }
}

// The text is stored before the jump, which lands in the setjmp armed by png_setup or png_rows.
// libpng requires that an error handler never return.
void png_fail(png_structp png, png_const_charp message) {
    auto* s = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "PNG: %s", message ? message : "erro");
    png_longjmp(png, 1);
}

void png_ignore_warning(png_structp, png_const_charp) {}

// The functions that may jump back hold nothing that needs destroying.
bool png_setup(png_structp png, png_infop info, png_uint_32& width, png_uint_32& height, int& passes) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    // Palette to RGB, grey under 8 bits to 8, a transparent colour to alpha.
    png_set_expand(png);
    // Scales with rounding instead of dropping the low byte: 0x00FF becomes 1, not 0.
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    // Adds opaque alpha only where the expanded picture has none of its own.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // png_rows steps through its buffer by width * 4 bytes, so a longer row would run into the
    // next.
    if (png_get_rowbytes(png, info) != std::size_t{width} * 4) png_error(png, "linha de tamanho inesperado");
    return true;
}

bool png_rows(png_structp png, RgbaRows* rows, png_uint_32 width, png_uint_32 height, int passes) {
    if (setjmp(png_jmpbuf(png))) return false;
    if (passes == 1) {
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, rows->next_row(), nullptr);
        return true;
    }
    // Interlaced rows come back several times, each pass adding pixels.
    std::uint8_t* all = rows->all_rows();
    // Each pass must get the rows as the last one left them, since libpng fills in only that
    // pass's pixels. At width 100, row 3 starts at byte 1200 every time.
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, all + std::size_t{y} * width * 4, nullptr);
    }
    return true;
}

}  // namespace

Result<RgbaImage, PictureError> decode_png(const Window& w, const PictureHeader& expected) {
    PngState state{&w, 0, ""};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, png_fail, png_ignore_warning);
    if (!png) return damaged("PNG: sem memória");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return damaged("PNG: sem memória");
    }
    png_set_read_fn(png, &state, png_read_from);
    // A picture larger than the header promised fails inside png_setup; a smaller one is caught by
    // the comparison after it.
    png_set_user_limits(png, expected.width, expected.height);
    // Text and profile chunks are never needed whole beyond this.
    png_set_chunk_malloc_max(png, 16u << 20);

    png_uint_32 width = 0, height = 0;
    int passes = 1;
    Result<RgbaImage, PictureError> out = damaged("PNG");
    if (!png_setup(png, info, width, height, passes)) {
        out = damaged(state.message);
    } else if (width != expected.width || height != expected.height) {
        out = damaged("o decodificador deu outro tamanho");
    } else {
        // Built outside the functions that call setjmp, so an error jump never skips its
        // destructor.
        RgbaRows rows(width, height);
        if (png_rows(png, &rows, width, height, passes)) {
            out = rows.finish();
        } else {
            out = damaged(state.message);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

}  // namespace miravel::picture_io
