/*
 * Translates SDL key presses into the platform's key values and wraps SDL's clipboard as a pair of
 * functions, one that reads and one that writes. Modifiers are recorded first, then the key is
 * matched against the editing table and, with Control held, against the letters.
 */
#include "platform/ui/sdl_keyboard.h"

#include <string>
#include <utility>

namespace platform {
namespace {

constexpr std::pair<SDL_Keycode, Key> kEditingKeys[] = {
    {SDLK_RETURN, Key::returnKey},    {SDLK_KP_ENTER, Key::returnKey},
    {SDLK_BACKSPACE, Key::backspace}, {SDLK_DELETE, Key::deleteForward},
    {SDLK_LEFT, Key::left},           {SDLK_RIGHT, Key::right},
    {SDLK_HOME, Key::home},           {SDLK_END, Key::end},
    {SDLK_ESCAPE, Key::escape},       {SDLK_TAB, Key::tab},
};

}  // namespace

std::optional<KeyPress> keyPressFor(const SDL_Keysym& key) {
    KeyPress press;
    press.shift = (key.mod & KMOD_SHIFT) != 0;
    press.command = (key.mod & KMOD_CTRL) != 0;
    for (const auto& [sym, editing] : kEditingKeys) {
        if (key.sym != sym) continue;
        press.key = editing;
        return press;
    }
    // Plain letters arrive as text; only the editing commands come as keys.
    if (press.command && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        press.key = Key::letter;
        // SDL's letter keycodes follow ASCII, so SDLK_c is 2 past SDLK_a and gives 'c'.
        press.letter = static_cast<char>('a' + (key.sym - SDLK_a));
        return press;
    }
    return std::nullopt;
}

Pasteboard::Store desktopClipboard() {
    return {[]() -> std::optional<std::string> {
                if (!SDL_HasClipboardText()) return std::nullopt;
                char* text = SDL_GetClipboardText();
                // The text is SDL's allocation, so it is copied before SDL_free; a null result
                // becomes an empty string.
                std::string copied = text ? text : "";
                SDL_free(text);
                return copied;
            },
            [](const std::string& text) { SDL_SetClipboardText(text.c_str()); }};
}

}  // namespace platform
