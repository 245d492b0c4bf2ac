// GIF through giflib's record-by-record interface: only the first frame is
// decoded, at the frame's own size, into memory of our own; a damaged first
// frame fails the file instead of moving on to a frame no check has read.

#include <gif_lib.h>

#include <array>
#include <memory>

#include "platform/picture_decoder.h"

namespace miravel::picture_io {

namespace {

struct GifState {
    const Window* window = nullptr;
    std::uint64_t pos = 0;
};

int gif_read(GifFileType* gif, GifByteType* out, int n) {
    auto* s = static_cast<GifState*>(gif->UserData);
    if (n <= 0) return 0;
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(n)) {
        std::int64_t got = s->window->read_some(s->pos, out + done, static_cast<std::size_t>(n) - done);
        if (got <= 0) break;
        s->pos += static_cast<std::uint64_t>(got);
        done += static_cast<std::size_t>(got);
    }
    return static_cast<int>(done);
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

Err<PictureError> gif_failed(const GifFileType* gif) {
    const char* why = GifErrorString(gif->Error);
    return damaged(std::string("GIF: ") + (why ? why : "erro"));
}

// Skips an extension's blocks, keeping the transparent index of a graphic
// control block.
bool read_extension(GifFileType* gif, int& transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        transparent = (block[1] & 1) ? block[4] : -1;
    }
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
}

}  // namespace

Result<RgbaImage, PictureError> decode_gif(const Window& w, const PictureHeader& expected) {
    GifState state{&w, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&state, gif_read, &error));
    if (!gif) {
        const char* why = GifErrorString(error);
        return damaged(std::string("GIF: ") + (why ? why : "erro"));
    }
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return gif_failed(gif.get());
        if (type == EXTENSION_RECORD_TYPE) {
            if (!read_extension(gif.get(), transparent)) return gif_failed(gif.get());
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return damaged("GIF sem imagem");
        break;
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return gif_failed(gif.get());
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0 || static_cast<std::uint32_t>(desc.Width) != expected.width ||
        static_cast<std::uint32_t>(desc.Height) != expected.height) {
        return damaged("o decodificador deu outro tamanho");
    }
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) return damaged("GIF sem paleta");

    // Indices past the palette show black, as the index 0 of no palette would.
    std::array<std::array<std::uint8_t, 4>, 256> colours{};
    for (int i = 0; i < 256; ++i) {
        if (i < map->ColorCount) {
            const GifColorType& c = map->Colors[i];
            colours[i] = {c.Red, c.Green, c.Blue, 255};
        } else {
            colours[i] = {0, 0, 0, 255};
        }
    }
    // The transparent index is transparent black.
    if (transparent >= 0) colours[static_cast<std::size_t>(transparent)] = {0, 0, 0, 0};

    const std::uint32_t width = expected.width, height = expected.height;
    std::vector<GifPixelType> line(width);
    RgbaRows rows(width, height);
    auto paint = [&](std::uint8_t* out) {
        for (std::uint32_t x = 0; x < width; ++x) std::memcpy(out + std::size_t{x} * 4, colours[line[x]].data(), 4);
    };
    if (!desc.Interlace) {
        for (std::uint32_t y = 0; y < height; ++y) {
            if (DGifGetLine(gif.get(), line.data(), static_cast<int>(width)) == GIF_ERROR) return gif_failed(gif.get());
            paint(rows.next_row());
        }
        return rows.finish();
    }
    // Interlaced rows come in four passes: every 8th from 0, every 8th from
    // 4, every 4th from 2, every 2nd from 1.
    std::uint8_t* all = rows.all_rows();
    constexpr std::uint32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (std::uint32_t y = kStart[pass]; y < height; y += kStep[pass]) {
            if (DGifGetLine(gif.get(), line.data(), static_cast<int>(width)) == GIF_ERROR) return gif_failed(gif.get());
            paint(all + std::size_t{y} * width * 4);
        }
    }
    return rows.finish();
}

}  // namespace miravel::picture_io
