/*
 * Turns rendered images into answers a test can assert on: the colour at one point, the extent of
 * what was drawn, and whether one rect lies in another. Callers speak in points while the image is
 * read in pixels, and the image's scale converts between the two. The rect from a bounds search
 * can go straight into the containment check.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace kxtest {

inline std::string describe(const platform::Color& c) {
    std::ostringstream out;
    out << "(" << c.red << ", " << c.green << ", " << c.blue << ", alpha " << c.alpha << ")";
    return out.str();
}

// The pixel under a point (in points) has `expected` colour, each component within `tolerance`.
inline testing::AssertionResult colorAt(const platform::Image& image, platform::Point point,
                                        platform::Color expected, double tolerance = 0.02) {
    // The cast cuts towards zero, so a point picks the pixel that covers it: y 19.2 at scale 4
    // gives 76.8, row 76. The point must lie inside the image, as one on the right edge gives a
    // column past the last.
    const int x = static_cast<int>(point.x * image.scale());
    const int y = static_cast<int>(point.y * image.scale());
    const platform::Color actual = image.colorAt(x, y);
    // When the expected colour is fully transparent only alpha counts, since the other components
    // show nothing there.
    const bool near =
        std::abs(actual.alpha - expected.alpha) <= tolerance &&
        (expected.alpha == 0.0 || (std::abs(actual.red - expected.red) <= tolerance &&
                                   std::abs(actual.green - expected.green) <= tolerance &&
                                   std::abs(actual.blue - expected.blue) <= tolerance));
    if (near) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe(actual)
                                       << ", expected " << describe(expected);
}

// The smallest rect, in points, holding every pixel that is not `background`; nullopt when there
// is none.
inline std::optional<platform::Rect> inkBounds(const platform::Image& image,
                                               platform::Color background) {
    // The start values are inside out, so the first differing pixel sets all four sides, and right
    // stays -1 if there is none.
    int left = image.pixelWidth(), top = image.pixelHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const platform::Color c = image.colorAt(x, y);
            const bool differs = std::abs(c.alpha - background.alpha) > 0.02 ||
                                 (c.alpha > 0.0 && (std::abs(c.red - background.red) > 0.02 ||
                                                    std::abs(c.green - background.green) > 0.02 ||
                                                    std::abs(c.blue - background.blue) > 0.02));
            if (!differs) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return std::nullopt;
    const double s = image.scale();
    // right and bottom are the last inked pixels, hence the + 1: columns 20 to 29 at scale 2 give
    // x 10 and width 5.
    return platform::Rect{left / s, top / s, (right + 1 - left) / s, (bottom + 1 - top) / s};
}

// `inner` lies within `outer`.
inline bool within(const platform::Rect& inner, const platform::Rect& outer) {
    // Shared edges count as within.
    return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() &&
           inner.maxX() <= outer.maxX() && inner.maxY() <= outer.maxY();
}

}  // namespace kxtest
