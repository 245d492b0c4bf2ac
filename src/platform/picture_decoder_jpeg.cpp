// JPEG through libjpeg-turbo: grey and colour straight to RGBA, CMYK and
// YCCK converted to RGB here.

// jpeglib.h needs size_t and FILE declared first.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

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

// libjpeg goes on past missing or broken data with a warning, filling in
// grey; such a picture is damaged. Bytes left over after a complete scan,
// and odd values in optional segments, cost no pixel: those pass.
void jpeg_warning(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    switch (cinfo->err->msg_code) {
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_JPEG_EOF:
        case JWRN_MUST_RESYNC:
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_NOT_SEQUENTIAL: jpeg_fail(cinfo); break;
        default: break;
    }
}

void source_init(j_decompress_ptr) {}

boolean source_fill(j_decompress_ptr cinfo) {
    JpegState* s = state_of(reinterpret_cast<j_common_ptr>(cinfo));
    std::int64_t got = s->window->read_some(s->pos, s->buffer, kInputBlock);
    if (got < 0) {
        std::snprintf(s->message, sizeof s->message, "JPEG: erro de leitura");
        std::longjmp(s->jump, 1);
    }
    if (got == 0) {
        // Pretending the data were complete would give a picture half grey.
        std::snprintf(s->message, sizeof s->message, "JPEG: o arquivo termina antes do fim da imagem");
        std::longjmp(s->jump, 1);
    }
    s->pos += static_cast<std::uint64_t>(got);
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

// Huffman coding spends at least one bit on every 8 x 8 block of the
// full-resolution component, even in a flat picture; a header claiming more
// blocks than that is a lie, refused before any room is made for it.
// Arithmetic coding packs a flat picture into almost nothing, so it has no
// such bound.
bool data_can_fill(const jpeg_decompress_struct& cinfo, std::uint64_t file_bytes) {
    if (cinfo.arith_code) return true;
    const std::uint64_t blocks =
        ((std::uint64_t{cinfo.image_width} + 7) / 8) * ((std::uint64_t{cinfo.image_height} + 7) / 8);
    return blocks <= file_bytes * 8;
}

// Nothing here needs destroying when libjpeg jumps back; the rows and the
// CMYK row belong to the caller.
bool jpeg_run(JpegState* s, jpeg_decompress_struct* cinfo, const PictureHeader* expected,
              std::optional<RgbaRows>* rows, std::vector<JSAMPLE>* cmyk_row, const char** refusal) {
    if (setjmp(s->jump)) return false;
    jpeg_read_header(cinfo, TRUE);
    if (cinfo->image_width != expected->width || cinfo->image_height != expected->height) {
        *refusal = "o decodificador deu outro tamanho";
        return false;
    }
    if (!data_can_fill(*cinfo, s->window->length)) {
        *refusal = "JPEG: dados de menos para o tamanho declarado";
        return false;
    }
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != expected->width || cinfo->output_height != expected->height) {
        *refusal = "o decodificador deu outro tamanho";
        return false;
    }
    rows->emplace(expected->width, expected->height);
    if (cmyk) cmyk_row->resize(std::size_t{expected->width} * 4);
    while (cinfo->output_scanline < cinfo->output_height) {
        std::uint8_t* row = (*rows)->next_row();
        JSAMPROW target = cmyk ? cmyk_row->data() : row;
        if (jpeg_read_scanlines(cinfo, &target, 1) != 1) return false;
        if (cmyk) cmyk_to_rgba(cmyk_row->data(), row, expected->width, cinfo->saw_Adobe_marker);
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
    s->error.emit_message = jpeg_warning;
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

    std::optional<RgbaRows> rows;
    std::vector<JSAMPLE> cmyk_row;
    const char* refusal = nullptr;
    const bool ok = jpeg_run(s, &cinfo, &expected, &rows, &cmyk_row, &refusal);
    jpeg_destroy_decompress(&cinfo);
    if (refusal) return damaged(refusal);
    if (!ok) return damaged(s->message[0] ? s->message : "JPEG: dados incompletos");
    return rows->finish();
}

}  // namespace miravel::picture_io
