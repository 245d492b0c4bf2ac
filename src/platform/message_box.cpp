/*
 * Passes both texts to SDL's simple error box, with no parent window.
 */
#include "platform/message_box.h"

#include <SDL.h>

namespace miravel {

void show_error_message_box(const std::string& title, const std::string& text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

}  // namespace miravel
