#include "platform/screenshot_file.h"

#include <SDL.h>
#include <SDL_image.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace miravel {

IoResult<void> write_png_file(const std::string& path, std::uint32_t width, std::uint32_t height,
                              const std::uint8_t* rgba) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return last_os_error();
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        auto err = last_os_error();
        ::close(fd);
        return err;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(rgba), static_cast<int>(width), static_cast<int>(height), 32,
        static_cast<int>(width * 4), SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        std::fclose(file);
        return make_err(IoError::with_message(IoErrorKind::Other, SDL_GetError()));
    }
    SDL_RWops* out = SDL_RWFromFP(file, SDL_TRUE);  // closes the file
    if (!out) {
        SDL_FreeSurface(surface);
        std::fclose(file);
        return make_err(IoError::with_message(IoErrorKind::Other, SDL_GetError()));
    }
    int rc = IMG_SavePNG_RW(surface, out, 1);
    SDL_FreeSurface(surface);
    if (rc != 0) return make_err(IoError::with_message(IoErrorKind::Other, IMG_GetError()));
    return {};
}

}  // namespace miravel
