#pragma once

#include "platform/graphics/geometry.h"

namespace platform {

// How the desktop window shows the phone's screen: at any window size the screen keeps its shape,
// as large as fits and centred, with black bars beside or above it. Sizes are in whole pixels.

// The largest rect of `content`'s shape that fits in `area`, centred in it. A content or area
// without area gives an empty rect.
Rect fittedRect(Size content, Size area);

// The window's first size, the part inside its frame: the screen at its own size (`screen`,
// pixels at the chosen scale) when that fits the display's usable area with the window's frame
// (`frame`: what its decorations add across and down) around it, else the largest size of the
// screen's shape that does.
Size firstWindowSize(Size screen, Size usableArea, Size frame = {});

}  // namespace platform
