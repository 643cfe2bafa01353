#include "platform/map/gshhg_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/image_canvas.h"
#include "platform/graphics/path.h"
#include "tests/graphics/pixel_probes.h"

namespace platform {
namespace {

constexpr Color kSea = Color::rgba(0, 0, 1);
constexpr Color kLand = Color::rgba(0, 1, 0);
constexpr Color kInk = Color::rgba(1, 0, 0);

// Two bins side by side, 100 map points square, the west one at the map's origin. Land fills
// both but for a bay of sea that reaches across their shared side between y 10 and 50. Where
// the coast meets that side (at y 50.2) each ring has a point of its own a fifth of a point
// before or after the shared one: near enough to be thinned away, unless it is kept for lying
// on the side.
std::vector<GshhgPiece> bay(double xOffset = 0.0) {
    GshhgBin west;
    west.bounds = {{0, 0}, {100, 100}};
    west.areas[static_cast<size_t>(GshhgArea::land)] = {
        {{0, 0}, {0, 100}, {100, 100}, {100, 50.2}, {99.8, 50}, {60, 30}, {100, 10}, {100, 0}}};
    GshhgBin east;
    east.bounds = {{100, 0}, {100, 100}};
    east.areas[static_cast<size_t>(GshhgArea::land)] = {{{100, 0},
                                                         {100, 10},
                                                         {140, 30},
                                                         {100.2, 50},
                                                         {100, 50.2},
                                                         {100, 100},
                                                         {200, 100},
                                                         {200, 0}}};
    return {{std::make_shared<const GshhgBin>(west), xOffset},
            {std::make_shared<const GshhgBin>(east), xOffset}};
}

// A view of 200 by 100 points over `rect`, one point to a map point.
BaseMapViewport viewOf(MapRect rect, double scale = 1.0) {
    return {rect, {rect.size.width, rect.size.height}, scale};
}

Image filled(const std::vector<GshhgPiece>& pieces, const BaseMapViewport& viewport) {
    ImageCanvas canvas(viewport.size, viewport.scale);
    auto& context = canvas.context();
    context.setFillColor(kSea);
    context.fillRect({{0, 0}, viewport.size});
    Path land;
    addShoreAreas(land, pieces, GshhgArea::land, viewport);
    context.setFillColor(kLand);
    context.fillPath(land);
    return canvas.image();
}

Image stroked(const std::vector<GshhgPiece>& pieces, const BaseMapViewport& viewport) {
    ImageCanvas canvas(viewport.size, viewport.scale);
    Path shores;
    addShorelines(shores, pieces, GshhgArea::land, viewport);
    canvas.context().setStrokeColor(kInk);
    canvas.context().setLineWidth(1.0);
    canvas.context().strokePath(shores);
    return canvas.image();
}

TEST(GshhgPathsTest, NeighbouringBinsFillWithoutASeamAlongTheirSide) {
    const struct {
        const char* name;
        std::vector<GshhgPiece> pieces;
        BaseMapViewport viewport;
    } cases[] = {
        {"at scale 1", bay(), viewOf({{0, 0}, {200, 100}})},
        {"at scale 2", bay(), viewOf({{0, 0}, {200, 100}}, 2.0)},
        {"drawn a world to the east", bay(kMapWorldSize), viewOf({{kMapWorldSize, 0}, {200, 100}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = filled(c.pieces, c.viewport);
        // Down the shared side, both columns of pixels beside it, where land meets land.
        for (const double x : {99.5, 100.5}) {
            for (double y = 0.5; y < 100; y += 1.0) {
                if (y > 9 && y < 52) continue;  // the bay and its coast
                EXPECT_TRUE(kxtest::colorAt(image, {x, y}, kLand, 0.0)) << x << ", " << y;
            }
        }
        EXPECT_TRUE(kxtest::colorAt(image, {100, 30}, kSea, 0.0)) << "the bay";
        EXPECT_TRUE(kxtest::colorAt(image, {20, 80}, kLand, 0.0));
    }
}

// How much ink covers the pixel under a point.
double inkAt(const Image& image, Point point) {
    return image.colorAt(static_cast<int>(point.x), static_cast<int>(point.y)).alpha;
}

TEST(GshhgPathsTest, StrokesTheShoresButNotTheBinsSides) {
    const Image image = stroked(bay(), viewOf({{0, 0}, {200, 100}}));
    for (const Point side : {Point{0.5, 70}, Point{50, 0.5}, Point{50, 99.5}, Point{100, 80},
                             Point{100, 5}, Point{199.5, 50}}) {
        EXPECT_EQ(inkAt(image, side), 0.0) << side.x << ", " << side.y;
    }
    // A line a pixel wide, slanting across pixels, covers a third of each or more.
    for (const Point shore : {Point{60, 30}, Point{140, 30}, Point{80, 20}, Point{120, 40}}) {
        EXPECT_GT(inkAt(image, shore), 0.3) << shore.x << ", " << shore.y;
    }
}

TEST(GshhgPathsTest, LinesAreDrawnWhereTheyLieAndCutAtTheView) {
    GshhgBin river;
    river.bounds = {{0, 0}, {100, 100}};
    // From far west of the view to its middle, then on to its south-east corner.
    river.lines = {{{-1e7, 50}, {50, 50}, {100, 100}}};
    const std::vector<GshhgPiece> pieces{{std::make_shared<const GshhgBin>(river), 0.0}};
    const auto viewport = viewOf({{0, 0}, {100, 100}});
    ImageCanvas canvas(viewport.size, viewport.scale);
    Path path;
    addLines(path, pieces, viewport);
    canvas.context().setStrokeColor(kInk);
    canvas.context().setLineWidth(2.0);
    canvas.context().strokePath(path);
    const Image image = canvas.image();
    for (const Point on : {Point{0.5, 50}, Point{25, 50}, Point{75, 75}})
        EXPECT_GT(inkAt(image, on), 0.9) << on.x << ", " << on.y;
    EXPECT_EQ(inkAt(image, {25, 75}), 0.0);
}

}  // namespace
}  // namespace platform
