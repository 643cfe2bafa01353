#pragma once

// The desktop window's keyboard and clipboard, for the desktop window only; keeps SDL out of
// every other header.

#include <SDL2/SDL.h>

#include <optional>

#include "platform/ui/key_input.h"
#include "platform/ui/pasteboard.h"

namespace platform {

// The key that an SDL key press stands for, or nothing for keys that edit no text.
std::optional<KeyPress> keyPressFor(const SDL_Keysym& key);

// The desktop's clipboard, for the general pasteboard while the desktop window is open.
Pasteboard::Store desktopClipboard();

}  // namespace platform
