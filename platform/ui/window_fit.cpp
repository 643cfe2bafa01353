/*
 * Scales a size to fit an area without changing its shape, for placing the screen and choosing the
 * first window size.
 */
#include "platform/ui/window_fit.h"

#include <algorithm>
#include <cmath>

namespace platform {

Rect fittedRect(Size content, Size area) {
    if (content.width <= 0 || content.height <= 0 || area.width <= 0 || area.height <= 0) {
        return {};
    }
    // The tighter side decides: 320 x 480 in 1000 x 600 gives min(3.125, 1.25) = 1.25, so 400 x
    // 600 placed at (300, 0).
    const double scale = std::min(area.width / content.width, area.height / content.height);
    // Rounding up could pass the area's edge, so the area caps the result.
    const double width = std::min(area.width, std::round(content.width * scale));
    const double height = std::min(area.height, std::round(content.height * scale));
    return {std::floor((area.width - width) / 2), std::floor((area.height - height) / 2), width,
            height};
}

Size firstWindowSize(Size screen, Size usableArea, Size frame) {
    const Size room{usableArea.width - frame.width, usableArea.height - frame.height};
    if (screen.width <= room.width && screen.height <= room.height) return screen;
    return fittedRect(screen, room).size;
}

}  // namespace platform
