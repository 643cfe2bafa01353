#include "platform/ui/window_fit.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(WindowFitTest, FitsTheShapeCentredInTheArea) {
    const struct {
        Size content;
        Size area;
        Rect fitted;
    } cases[] = {
        {{640, 960}, {640, 960}, {0, 0, 640, 960}},       // its own size
        {{640, 960}, {512, 768}, {0, 0, 512, 768}},       // the same shape, smaller
        {{640, 960}, {800, 600}, {200, 0, 400, 600}},     // too wide: bars beside it
        {{640, 960}, {640, 1200}, {0, 120, 640, 960}},    // too tall: bars above and below
        {{320, 480}, {1001, 1001}, {167, 0, 667, 1001}},  // rounded to whole pixels
        {{320, 480}, {0, 600}, {}},
        {{0, 480}, {800, 600}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fittedRect(c.content, c.area), c.fitted)
            << c.area.width << " x " << c.area.height;
    }
}

TEST(WindowFitTest, FirstSizeIsTheScreensOwnUnlessTheUsableAreaIsSmaller) {
    const struct {
        Size screen;
        Size usable;
        Size frame;
        Size first;
    } cases[] = {
        {{640, 960}, {1920, 1080}, {}, {640, 960}},
        {{640, 960}, {1920, 1080}, {0, 30}, {640, 960}},
        {{640, 960}, {1024, 768}, {}, {512, 768}},        // scale 2 on a 768-pixel display
        {{640, 960}, {1024, 768}, {0, 48}, {480, 720}},   // its title bar counted
        {{640, 960}, {1024, 960}, {0, 0}, {640, 960}},    // just fits
        {{320, 480}, {1024, 768}, {10, 40}, {320, 480}},  // scale 1 fits anywhere
        {{640, 960}, {400, 2000}, {}, {400, 600}},        // too narrow
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firstWindowSize(c.screen, c.usable, c.frame), c.first)
            << c.usable.width << " x " << c.usable.height << " less " << c.frame.height;
    }
}

}  // namespace
}  // namespace platform
