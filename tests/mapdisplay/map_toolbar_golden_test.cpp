// The top of the map screen with the extra toolbar slid out below the top toolbar, against a
// golden picture. The map is hidden, so that the translucent bars stand over plain black and the
// picture shows only the toolbars.

#include <gtest/gtest.h>

#include <vector>

#include "map/mapViewController.h"
#include "tests/mapdisplay/map_toolbar_fixture.h"
#include "tests/support/golden_image.h"

namespace {

// The top `height` points of a picture.
platform::Image topOf(const platform::Image& image, double height) {
    const int rows = static_cast<int>(height * image.scale());
    const auto& pixels = image.pixels();
    std::vector<uint32_t> top(pixels.begin(),
                              pixels.begin() + static_cast<ptrdiff_t>(rows * image.pixelWidth()));
    return platform::Image(image.pixelWidth(), rows, image.scale(), std::move(top));
}

class MapToolbarGoldenTest : public kxtest::MapToolbarTest {};

TEST_F(MapToolbarGoldenTest, TheExtraToolbarSlidOut) {
    fixture.show();
    screen().mapView()->setHidden(true);
    screen().morePress();
    fixture.driver.advance(mapViewController::kSlideDuration + 0.05);
    platform::HeadlessScreen headless(fixture.window);
    EXPECT_TRUE(kxtest::matchesGolden(topOf(headless.renderToImage(), 100), KX_GOLDEN_DIR,
                                      "map_toolbars_slid_out"));
}

}  // namespace
