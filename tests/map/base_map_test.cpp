#include "platform/map/base_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/graphics/image_canvas.h"
#include "platform/map/base_map_graticule.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using kxtest::colorAt;

constexpr Size kScreen{320, 480};
constexpr Color kSea = BaseMap::kSeaColor;
constexpr Color kLand = BaseMap::kLandColor;

// `top` laid over the opaque `bottom`.
Color over(Color top, Color bottom) {
    auto mix = [&](double a, double b) { return a * top.alpha + b * (1.0 - top.alpha); };
    return {mix(top.red, bottom.red), mix(top.green, bottom.green), mix(top.blue, bottom.blue),
            1.0};
}
const Color kSeaUnderGraticule = over(BaseMap::kGraticuleColor, kSea);

// A screen-sized view centred on `centre` (longitude may lie past 180 degrees), `span` degrees
// from west to east.
BaseMapViewport viewAround(Coordinate centre, double span, double scale = 1.0) {
    const MapPoint middle = mapPointForCoordinate(centre);
    const double width = span / 360.0 * kMapWorldSize;
    const double height = width * kScreen.height / kScreen.width;
    return {{{middle.x - width / 2, middle.y - height / 2}, {width, height}}, kScreen, scale};
}

Image render(const BaseMap& map, const BaseMapViewport& viewport, MapType type) {
    ImageCanvas canvas(viewport.size, viewport.scale);
    map.draw(canvas.context(), viewport, type);
    return canvas.image();
}

// Where `coordinate` lands in the view, taking its longitude as given (unwrapped).
Point pointOf(const BaseMapViewport& viewport, Coordinate coordinate) {
    return viewport.viewPoint(mapPointForCoordinate(coordinate));
}

size_t differingPixels(const Image& a, const Image& b) {
    size_t count = 0;
    for (size_t index = 0; index < a.pixels().size(); ++index) {
        if (a.pixels()[index] != b.pixels()[index]) ++count;
    }
    return count;
}

std::set<uint32_t> distinctPixels(const Image& image) {
    return {image.pixels().begin(), image.pixels().end()};
}

const BaseMapViewport kWorld = viewAround({0, 0}, 360);

class BaseMapTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(BaseMap::defaultDataFolder() / "shapefiles/gshhs/c/GSHHS_c_L1.shp"))
            << "the base map data is missing: scripts/setup.sh installs python-cartopy-data";
    }
    const BaseMap& map = BaseMap::shared();
};

// Probes lie clear of the graticule lines of their view.
TEST_F(BaseMapTest, StandardMapShowsLandAndSeaWhereTheyAre) {
    struct Case {
        const char* place;
        BaseMapViewport viewport;
        Coordinate probe;
        Color expected;
    };
    const BaseMapViewport london = viewAround({51.5, 0.0}, 6.0);
    const BaseMapViewport acrossTheDateLine = viewAround({50.0, 180.0}, 100.0);
    const Coordinate midlands{52.6003713, -1.5002317};
    const Coordinate northSea{53.3003713, 2.5002317};
    const Case cases[] = {
        {"North Sea", london, {53.3, 2.5}, kSea},
        {"Midlands", london, {52.6, -1.5}, kLand},
        {"mid-Atlantic", kWorld, {25.0, -35.0}, kSea},
        {"central Africa", kWorld, {5.0, 22.0}, kLand},
        {"Siberia, west of the date line", acrossTheDateLine, {65.5, 147.0}, kLand},
        {"Alaska, on the copy east of it", acrossTheDateLine, {64.5, 208.0}, kLand},
        {"North Pacific, on that copy", acrossTheDateLine, {42.0, 197.0}, kSea},
        // Zoomed in this far, the continents reach millions of points beyond the view.
        {"Midlands at street level", viewAround(midlands, 0.001), midlands, kLand},
        {"Midlands at the deepest zoom", viewAround(midlands, 0.0002), midlands, kLand},
        {"North Sea at street level", viewAround(northSea, 0.001), northSea, kSea},
        {"North Sea at the deepest zoom", viewAround(northSea, 0.0002), northSea, kSea},
        {"Midlands at scale 2", viewAround({51.5, 0.0}, 6.0, 2.0), {52.6, -1.5}, kLand},
    };
    for (const Case& c : cases) {
        const Image image = render(map, c.viewport, MapType::standard);
        EXPECT_TRUE(colorAt(image, pointOf(c.viewport, c.probe), c.expected)) << c.place;
    }
}

TEST_F(BaseMapTest, SatelliteMapIsThePictureOfTheEarth) {
    for (const double scale : {1.0, 2.0}) {
        const BaseMapViewport world = viewAround({0, 0}, 360, scale);
        const Image image = render(map, world, MapType::satellite);
        EXPECT_EQ(image.pixelWidth(), static_cast<int>(320 * scale));
        EXPECT_GT(distinctPixels(image).size(), 1000u) << "scale " << scale;

        const Point pacific = pointOf(world, {-5.0, -145.0});
        const Color sea =
            image.colorAt(static_cast<int>(pacific.x * scale), static_cast<int>(pacific.y * scale));
        EXPECT_GT(sea.blue, sea.red + 0.2) << "scale " << scale << ": " << kxtest::describe(sea);

        const Point sahara = pointOf(world, {23.0, 12.0});
        const Color desert =
            image.colorAt(static_cast<int>(sahara.x * scale), static_cast<int>(sahara.y * scale));
        EXPECT_GT(desert.red, desert.blue) << "scale " << scale << ": " << kxtest::describe(desert);
    }
}

TEST_F(BaseMapTest, SatellitePictureWrapsAcrossTheDateLine) {
    // Half a world east of the usual view: its east half is the west half of the world's copy.
    const Image shifted = render(map, viewAround({0, 180}, 360), MapType::satellite);
    const Image world = render(map, kWorld, MapType::satellite);
    int mismatches = 0;
    for (int y = 0; y < world.pixelHeight(); ++y) {
        for (int x = 0; x < world.pixelWidth() / 2; ++x) {
            const Color expected = world.colorAt(x, y);
            if (!colorAt(shifted, {x + 160.0, static_cast<double>(y)}, expected)) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(BaseMapTest, HybridMapStrokesTheShoresOverThePicture) {
    const Image satellite = render(map, kWorld, MapType::satellite);
    const Image hybrid = render(map, kWorld, MapType::hybrid);
    EXPECT_GT(differingPixels(satellite, hybrid), 1000u);

    // Away from any shore the picture is untouched.
    for (const Coordinate away : {Coordinate{-5.0, -145.0}, Coordinate{5.0, 22.0}}) {
        const Point point = pointOf(kWorld, away);
        EXPECT_EQ(hybrid.pixel(static_cast<int>(point.x), static_cast<int>(point.y)),
                  satellite.pixel(static_cast<int>(point.x), static_cast<int>(point.y)));
    }

    // Crossing the shore of Gabon along a row, one pixel takes the shoreline's colour.
    const Point gabon = pointOf(kWorld, {-1.0, 9.3});
    const int row = static_cast<int>(gabon.y);
    bool found = false;
    for (int x = static_cast<int>(gabon.x) - 4; x <= static_cast<int>(gabon.x) + 4; ++x) {
        const Color color = hybrid.colorAt(x, row);
        found = found || (hybrid.pixel(x, row) != satellite.pixel(x, row) &&
                          color.red > color.blue + 0.2 && color.green > color.blue + 0.2);
    }
    EXPECT_TRUE(found) << "no shoreline near column " << gabon.x << " of row " << row;
}

// The data cuts land along the 180th meridian and closes Antarctica through the pole; those
// edges are not shores.
TEST_F(BaseMapTest, HybridMapDrawsNoShoreAlongTheDataCuts) {
    struct Case {
        const char* cut;
        BaseMapViewport viewport;
        Coordinate probe;
    };
    const Case cases[] = {
        {"Chukotka at the date line", viewAround({67.0, 180.0}, 20.0), {67.0, 180.0}},
        {"Antarctica on the prime meridian", kWorld, {-78.0, 0.0}},
    };
    for (const Case& c : cases) {
        const Image satellite = render(map, c.viewport, MapType::satellite);
        const Image hybrid = render(map, c.viewport, MapType::hybrid);
        const Point point = pointOf(c.viewport, c.probe);
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = static_cast<int>(point.x) + dx;
            const int y = static_cast<int>(point.y);
            EXPECT_EQ(hybrid.pixel(x, y), satellite.pixel(x, y)) << c.cut << ", column " << x;
        }
    }
}

TEST_F(BaseMapTest, ViewportsThatShowNothingDrawNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const BaseMapViewport cases[] = {
        {{{0, 0}, {0, kMapWorldSize}}, kScreen, 1.0},
        {{{nan, 0}, {kMapWorldSize, kMapWorldSize}}, kScreen, 1.0},
        {{{0, 0}, {100 * kMapWorldSize, 100 * kMapWorldSize}}, kScreen, 1.0},
        {kWorld.visibleRect, {0, 480}, 1.0},
        {kWorld.visibleRect, {1e12, 480}, 1.0},
        {kWorld.visibleRect, kScreen, 0.0},
    };
    for (const BaseMapViewport& viewport : cases) {
        ImageCanvas canvas(kScreen, 1.0);
        map.draw(canvas.context(), viewport, MapType::standard);
        EXPECT_FALSE(canvas.hasDrawn()) << viewport.visibleRect.size.width << " wide";
    }
}

TEST(GraticuleStep, TenDegreesAcrossTheWorldAndFinerCloserIn) {
    struct Case {
        double span;
        double step;
    };
    const Case cases[] = {{720, 10}, {360, 10}, {80, 10}, {40, 5}, {6, 1}, {1, 0.2}, {0.01, 0.002}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(graticuleStep(c.span), c.step) << c.span;
    }
}

// A data folder without usable data, made for the case.
struct MissingData {
    const char* name;
    void (*make)(const fs::path& folder);
};

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

const MissingData kMissingData[] = {
    {"no folder", [](const fs::path&) {}},
    {"files that are not a shapefile",
     [](const fs::path& folder) {
         const fs::path land = folder / "shapefiles/gshhs/c/GSHHS_c_L1";
         writeFile(land.string() + ".shp", std::string(200, 'x'));
         writeFile(land.string() + ".shx", std::string(200, 'x'));
     }},
    {"a shapefile cut short",
     [](const fs::path& folder) {
         const fs::path from = BaseMap::defaultDataFolder() / "shapefiles/gshhs/c/GSHHS_c_L1";
         const fs::path to = folder / "shapefiles/gshhs/c/GSHHS_c_L1";
         fs::create_directories(to.parent_path());
         fs::copy_file(from.string() + ".shx", to.string() + ".shx");
         std::ifstream in(from.string() + ".shp", std::ios::binary);
         const std::string bytes{std::istreambuf_iterator<char>(in), {}};
         writeFile(to.string() + ".shp", bytes.substr(0, bytes.size() / 2));
     }},
};

TEST(BaseMapWithoutData, DrawsPlainSeaAndTheGraticuleAndLogsOnce) {
    for (const MissingData& data : kMissingData) {
        kxtest::TempFolder temp;
        const fs::path folder = temp / "data";
        data.make(folder);
        LogCapture log;
        const BaseMap map(folder);

        const Image first = render(map, kWorld, MapType::standard);
        const Image again = render(map, kWorld, MapType::standard);
        EXPECT_EQ(log.count("Base map: no land outlines"), 1u) << data.name;
        EXPECT_EQ(log.lines().size(), 1u) << data.name;
        EXPECT_EQ(differingPixels(first, again), 0u) << data.name;

        EXPECT_EQ(distinctPixels(first).size(), 2u) << data.name;
        EXPECT_TRUE(colorAt(first, {25, 25}, kSea)) << data.name;
        EXPECT_TRUE(colorAt(first, pointOf(kWorld, {0, 0}), kSeaUnderGraticule)) << data.name;
        EXPECT_TRUE(colorAt(first, pointOf(kWorld, {5, 5}), kSea)) << data.name;

        // Without its picture the satellite map is the standard one, and says so once.
        const Image satellite = render(map, kWorld, MapType::satellite);
        render(map, kWorld, MapType::hybrid);
        EXPECT_EQ(log.count("Base map: no world image"), 1u) << data.name;
        EXPECT_EQ(differingPixels(first, satellite), 0u) << data.name;
    }
}

TEST(BaseMapThreads, ThreadsDrawingAtOnceLoadTheDataOnce) {
    for (const bool withData : {true, false}) {
        kxtest::TempFolder temp;
        LogCapture log;
        const BaseMap map(withData ? BaseMap::defaultDataFolder() : temp / "missing");
        std::optional<Image> images[4];
        {
            std::vector<std::jthread> threads;
            for (auto& image : images) {
                threads.emplace_back([&] { image = render(map, kWorld, MapType::hybrid); });
            }
        }
        for (const auto& image : images) {
            EXPECT_EQ(differingPixels(*images[0], *image), 0u);
        }
        const Point africa = pointOf(kWorld, {5.0, 22.0});
        EXPECT_EQ(static_cast<bool>(colorAt(*images[0], africa, kSea)), !withData);
        EXPECT_EQ(log.lines().size(), withData ? 0u : 2u);
    }
}

}  // namespace
}  // namespace platform
