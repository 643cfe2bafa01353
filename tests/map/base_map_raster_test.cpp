#include "platform/map/base_map_raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/map/geometry.h"
#include "tests/graphics/pixel_probes.h"

namespace platform {
namespace {

using kxtest::colorAt;

// A world red in the western half and blue in the eastern.
WorldRaster halvedWorld() {
    constexpr int kWidth = 8;
    std::vector<uint32_t> pixels(kWidth * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % kWidth < kWidth / 2 ? 0xFFFF0000u : 0xFF0000FFu;
    return WorldRaster(Image(kWidth, 4, 1.0, std::move(pixels)));
}

// A small view around the equator at map x `x`.
BaseMapViewport around(double x) {
    return {{{x - 1000.0, kMapWorldSize / 2 - 1000.0}, {2000.0, 2000.0}}, {4.0, 4.0}, 1.0};
}

// Reprojections are made on the buffers of ones that are gone: one still held keeps its picture
// while later ones are made, and a later one is drawn anew all over.
TEST(WorldRasterTest, AReprojectionStillHeldKeepsItsPicture) {
    const WorldRaster raster = halvedWorld();
    std::optional<Image> gone = raster.reprojected(around(kMapWorldSize / 4));
    const Image held = raster.reprojected(around(kMapWorldSize / 4));
    gone.reset();
    for (int i = 0; i < 3; ++i) {
        const Image east = raster.reprojected(around(kMapWorldSize * 3 / 4));
        EXPECT_TRUE(colorAt(east, {0.5, 0.5}, Color::blueColor()));
        EXPECT_TRUE(colorAt(east, {3.5, 3.5}, Color::blueColor()));
    }
    EXPECT_TRUE(colorAt(held, {0.5, 0.5}, Color::redColor()));
    EXPECT_TRUE(colorAt(held, {3.5, 3.5}, Color::redColor()));
}

}  // namespace
}  // namespace platform
