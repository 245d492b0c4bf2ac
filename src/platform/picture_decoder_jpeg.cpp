// JPEG through libjpeg-turbo: grey and colour straight to RGBA, CMYK and
// YCCK converted to RGB here.

// jpeglib.h needs size_t and FILE declared first.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

#include "platform/picture_decoder.h"

namespace miravel::picture_io {

namespace {

constexpr std::size_t kInputBlock = 64 * 1024;
// A progressive file may hold any number of scans, each a pass over the
// whole picture; real encoders stay far below this.
constexpr int kMaxScans = 500;

struct JpegState {
    jpeg_error_mgr error;  // first: libjpeg hands back this pointer
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 8] = "";
    jpeg_source_mgr source;
    jpeg_progress_mgr progress;
    const Window* window = nullptr;
    std::uint64_t pos = 0;
    JOCTET buffer[kInputBlock];
};

JpegState* state_of(j_common_ptr cinfo) { return reinterpret_cast<JpegState*>(cinfo->err); }

void jpeg_fail(j_common_ptr cinfo) {
    JpegState* s = state_of(cinfo);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    std::snprintf(s->message, sizeof s->message, "JPEG: %s", text);
    std::longjmp(s->jump, 1);
}

void jpeg_quiet(j_common_ptr) {}

void source_init(j_decompress_ptr) {}

boolean source_fill(j_decompress_ptr cinfo) {
    JpegState* s = state_of(reinterpret_cast<j_common_ptr>(cinfo));
    std::int64_t got = s->window->read_some(s->pos, s->buffer, kInputBlock);
    if (got < 0) {
        std::snprintf(s->message, sizeof s->message, "JPEG: erro de leitura");
        std::longjmp(s->jump, 1);
    }
    if (got == 0) {
        // A cut file ends as if its data were complete, as decoders do.
        s->buffer[0] = 0xFF;
        s->buffer[1] = JPEG_EOI;
        got = 2;
    } else {
        s->pos += static_cast<std::uint64_t>(got);
    }
    s->source.next_input_byte = s->buffer;
    s->source.bytes_in_buffer = static_cast<std::size_t>(got);
    return TRUE;
}

void source_skip(j_decompress_ptr cinfo, long n) {
    JpegState* s = state_of(reinterpret_cast<j_common_ptr>(cinfo));
    if (n <= 0) return;
    auto skip = static_cast<std::size_t>(n);
    if (skip <= s->source.bytes_in_buffer) {
        s->source.next_input_byte += skip;
        s->source.bytes_in_buffer -= skip;
        return;
    }
    s->pos += skip - s->source.bytes_in_buffer;
    s->source.bytes_in_buffer = 0;
    source_fill(cinfo);
}

void source_term(j_decompress_ptr) {}

void count_scans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->is_decompressor && d->input_scan_number > kMaxScans) {
        JpegState* s = state_of(cinfo);
        std::snprintf(s->message, sizeof s->message, "JPEG: varreduras demais");
        std::longjmp(s->jump, 1);
    }
}

// Adobe's writers store CMYK inverted (0 is full ink) and mark the file with
// their segment; without it the values are taken as plain ink amounts.
void cmyk_to_rgba(const JSAMPLE* in, std::uint8_t* out, std::uint32_t width, bool inverted) {
    for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
        const unsigned k = inverted ? in[3] : 255u - in[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned v = inverted ? in[c] : 255u - in[c];
            out[c] = static_cast<std::uint8_t>((v * k + 127) / 255);
        }
        out[3] = 255;
    }
}

// Nothing here needs destroying when libjpeg jumps back.
bool jpeg_run(JpegState* s, jpeg_decompress_struct* cinfo, const PictureHeader* expected, RgbaRows* rows,
              JSAMPLE* cmyk_row, bool* wrong_size) {
    if (setjmp(s->jump)) return false;
    jpeg_read_header(cinfo, TRUE);
    if (cinfo->image_width != expected->width || cinfo->image_height != expected->height) {
        *wrong_size = true;
        return false;
    }
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != expected->width || cinfo->output_height != expected->height) {
        *wrong_size = true;
        return false;
    }
    while (cinfo->output_scanline < cinfo->output_height) {
        std::uint8_t* row = rows->next_row();
        JSAMPROW target = cmyk ? cmyk_row : row;
        if (jpeg_read_scanlines(cinfo, &target, 1) != 1) return false;
        if (cmyk) cmyk_to_rgba(cmyk_row, row, expected->width, cinfo->saw_Adobe_marker);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace

Result<RgbaImage, PictureError> decode_jpeg(const Window& w, const PictureHeader& expected) {
    auto state = std::make_unique<JpegState>();
    JpegState* s = state.get();
    jpeg_decompress_struct cinfo{};
    cinfo.err = jpeg_std_error(&s->error);
    s->error.error_exit = jpeg_fail;
    s->error.output_message = jpeg_quiet;
    s->window = &w;
    if (setjmp(s->jump)) return damaged(s->message);
    jpeg_create_decompress(&cinfo);
    s->source.init_source = source_init;
    s->source.fill_input_buffer = source_fill;
    s->source.skip_input_data = source_skip;
    s->source.resync_to_restart = jpeg_resync_to_restart;
    s->source.term_source = source_term;
    s->source.next_input_byte = nullptr;
    s->source.bytes_in_buffer = 0;
    cinfo.src = &s->source;
    s->progress.progress_monitor = count_scans;
    cinfo.progress = &s->progress;

    RgbaRows rows(expected.width, expected.height);
    std::vector<JSAMPLE> cmyk_row(std::size_t{expected.width} * 4);
    bool wrong_size = false;
    const bool ok = jpeg_run(s, &cinfo, &expected, &rows, cmyk_row.data(), &wrong_size);
    jpeg_destroy_decompress(&cinfo);
    if (wrong_size) return damaged("o decodificador deu outro tamanho");
    if (!ok) return damaged(s->message[0] ? s->message : "JPEG: dados incompletos");
    return rows.finish();
}

}  // namespace miravel::picture_io
