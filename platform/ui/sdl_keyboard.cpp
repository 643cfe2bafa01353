#include "platform/ui/sdl_keyboard.h"

#include <string>

namespace platform {

std::optional<KeyPress> keyPressFor(const SDL_Keysym& key) {
    KeyPress press;
    press.shift = (key.mod & KMOD_SHIFT) != 0;
    press.command = (key.mod & KMOD_CTRL) != 0;
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            press.key = Key::returnKey;
            return press;
        case SDLK_BACKSPACE:
            press.key = Key::backspace;
            return press;
        case SDLK_DELETE:
            press.key = Key::deleteForward;
            return press;
        case SDLK_LEFT:
            press.key = Key::left;
            return press;
        case SDLK_RIGHT:
            press.key = Key::right;
            return press;
        case SDLK_HOME:
            press.key = Key::home;
            return press;
        case SDLK_END:
            press.key = Key::end;
            return press;
        case SDLK_ESCAPE:
            press.key = Key::escape;
            return press;
        case SDLK_TAB:
            press.key = Key::tab;
            return press;
        default:
            break;
    }
    // Plain letters arrive as text; only the editing commands come as keys.
    if (press.command && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        press.key = Key::letter;
        press.letter = static_cast<char>('a' + (key.sym - SDLK_a));
        return press;
    }
    return std::nullopt;
}

Pasteboard::Store desktopClipboard() {
    return {[]() -> std::optional<std::string> {
                if (!SDL_HasClipboardText()) return std::nullopt;
                char* text = SDL_GetClipboardText();
                std::string copied = text ? text : "";
                SDL_free(text);
                return copied;
            },
            [](const std::string& text) { SDL_SetClipboardText(text.c_str()); }};
}

}  // namespace platform
