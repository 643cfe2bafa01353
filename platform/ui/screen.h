#pragma once

#include "platform/graphics/geometry.h"

namespace platform {

// The phone's main screen: 320 x 480 points, at the device's scale (1, or 2 on a
// double-density screen).
struct Screen {
    static constexpr Size kSize{320, 480};
    static Rect bounds() { return {{0, 0}, kSize}; }
    // The device's screen scale: 2 for a scale of 2 or more, else 1.
    static double scale();
};

}  // namespace platform
