// Renders the map screen headless over London and over the whole world at both scales, checks a
// few pixels and writes the PNGs (to $KESTRIX_SCREENSHOT_DIR, else screenshots/ in the working
// folder) for a person to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/map/base_map.h"
#include "platform/ui/headless_screen.h"
#include "tests/mapdisplay/map_screen_fixture.h"

namespace {

using platform::Color;
using platform::CoordinateRegion;

std::filesystem::path screenshotFolder() {
    const char* chosen = std::getenv("KESTRIX_SCREENSHOT_DIR");
    std::filesystem::path folder = chosen && *chosen ? chosen : "screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}

bool near(Color a, Color b, double tolerance = 0.08) {
    return std::abs(a.red - b.red) < tolerance && std::abs(a.green - b.green) < tolerance &&
           std::abs(a.blue - b.blue) < tolerance;
}

struct Shot {
    const char* name;
    CoordinateRegion region;
    platform::Point seaPoint;  // in points
};

class MapScreenshotTest : public testing::TestWithParam<double> {};

TEST_P(MapScreenshotTest, LondonAndTheWorld) {
    const double scale = GetParam();
    const Shot shots[] = {
        {"london", {{51.5, -0.1}, {4.0, 4.0}}, {300, 200}},  // the North Sea, east of Essex
        {"world", {{20, 0}, {150, 360}}, {60, 300}},         // the Pacific
    };
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        kxtest::MapScreenFixture fixture(scale);
        fixture.show();
        fixture.screen->mapView()->setRegion(shot.region, false);
        fixture.driver.runUntilIdle();
        platform::HeadlessScreen headless(fixture.window);
        const platform::Image frame = headless.renderToImage();
        EXPECT_EQ(frame.pixelWidth(), static_cast<int>(320 * scale));
        EXPECT_EQ(frame.pixelHeight(), static_cast<int>(480 * scale));

        const auto at = [&](platform::Point point) {
            return frame.colorAt(static_cast<int>(point.x * scale),
                                 static_cast<int>(point.y * scale));
        };
        EXPECT_TRUE(near(at(shot.seaPoint), platform::BaseMap::kSeaColor)) << shot.name;
        // The translucent black toolbar darkens the top of the screen, and the banner lies under
        // it.
        EXPECT_LT(at({100, 20}).red, 0.5);
        EXPECT_LT(at({160, 60}).red, 0.5);

        const std::string file = std::string("map-") + shot.name + "@" +
                                 std::to_string(static_cast<int>(scale)) + "x.png";
        EXPECT_TRUE(frame.writePNG(screenshotFolder() / file));
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, MapScreenshotTest, testing::Values(1.0, 2.0));

}  // namespace
