#include "platform/map/base_map.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "tests/map/gshhg_fixture.h"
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
        for (const char* file : {"binned_GSHHS_c.nc", "binned_GSHHS_h.nc", "binned_border_c.nc"}) {
            ASSERT_TRUE(fs::exists(BaseMap::defaultShorelineFolder() / file))
                << "the shoreline data is missing: scripts/setup.sh installs gmt-gshhg-low and "
                   "gmt-gshhg-high";
        }
        ASSERT_TRUE(fs::exists(BaseMap::defaultWorldImageFile()))
            << "the world image is missing: scripts/setup.sh installs python-cartopy-data";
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
        {"the Sahara, clear of any border", kWorld, {26.5, 28.0}, kLand},
        {"Siberia, west of the date line", acrossTheDateLine, {65.5, 147.0}, kLand},
        {"Alaska, on the copy east of it", acrossTheDateLine, {64.5, 208.0}, kLand},
        {"North Pacific, on that copy", acrossTheDateLine, {42.0, 197.0}, kSea},
        // Zoomed in this far, the continents reach millions of points beyond the view.
        {"Midlands at street level", viewAround(midlands, 0.001), midlands, kLand},
        {"Midlands at the deepest zoom", viewAround(midlands, 0.0002), midlands, kLand},
        {"North Sea at street level", viewAround(northSea, 0.001), northSea, kSea},
        {"North Sea at the deepest zoom", viewAround(northSea, 0.0002), northSea, kSea},
        {"Midlands at scale 2", viewAround({51.5, 0.0}, 6.0, 2.0), {52.6, -1.5}, kLand},
        // In the detail of a city's zoom: the Thames estuary, and the land on both sides of it.
        {"the estuary off Southend", viewAround({51.5, 0.3}, 1.5, 2.0), {51.48, 0.93}, kSea},
        {"the Hoo peninsula", viewAround({51.5, 0.3}, 1.5, 2.0), {51.43, 0.55}, kLand},
        {"Foulness", viewAround({51.5, 0.3}, 1.5, 2.0), {51.59, 0.87}, kLand},
        {"Lake Victoria", viewAround({-1.0, 33.0}, 10.0), {-1.3, 32.7}, kSea},
        {"the Caspian Sea", viewAround({42.0, 50.5}, 20.0), {42.3, 51.3}, kSea},
        {"Isle Royale in Lake Superior", viewAround({48.0, -88.9}, 1.5), {48.03, -88.83}, kLand},
        {"Lake Superior beside it", viewAround({48.0, -88.9}, 1.5), {47.63, -88.83}, kSea},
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
    for (const Coordinate away : {Coordinate{-5.0, -145.0}, Coordinate{26.5, 28.0}}) {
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

// The data cuts land into square bins (along the 180th meridian among others) and closes
// Antarctica at the bottom of the map; those edges are not shores.
TEST_F(BaseMapTest, HybridMapDrawsNoShoreAlongTheDataCuts) {
    struct Case {
        const char* cut;
        BaseMapViewport viewport;
        Coordinate probe;
    };
    const BaseMapViewport kent = viewAround({51.6, 0.3}, 1.5, 2.0);
    const Case cases[] = {
        {"Chukotka at the date line", viewAround({67.0, 180.0}, 20.0), {67.0, 180.0}},
        {"Antarctica on the prime meridian", kWorld, {-78.0, 0.0}},
        {"Kent on the prime meridian, at a city's zoom", kent, {51.3, 0.0}},
        {"Essex on the 52nd parallel, at a city's zoom", kent, {52.0, 0.65}},
    };
    for (const Case& c : cases) {
        const Image satellite = render(map, c.viewport, MapType::satellite);
        const Image hybrid = render(map, c.viewport, MapType::hybrid);
        const Point point = pointOf(c.viewport, c.probe);
        const double scale = c.viewport.scale;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const int x = static_cast<int>(point.x * scale) + dx;
                const int y = static_cast<int>(point.y * scale) + dy;
                EXPECT_EQ(hybrid.pixel(x, y), satellite.pixel(x, y))
                    << c.cut << " at " << x << ", " << y;
            }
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

// Shoreline, border and river files made for the case, in 20-degree bins, and a world image of
// one grey. The bin from 0 to 20 E and 30 to 50 N is land, with a lake (2-6 E, 32-36 N) holding
// an island (3-5 E, 33-35 N), and a river too wide to be a line (12-18 E, 32-33 N); a national
// border runs down 11.3 E across the bin and a river along 45.3 N. The bins round it are sea.
class BaseMapOverMadeDataTest : public testing::Test {
protected:
    static constexpr int kLandBin = 2 * 18;  // row 2 (30-50 N), column 0 (0-20 E)
    static constexpr Coordinate kBorderAt{41.0, 11.3};
    static constexpr Coordinate kRiverAt{45.3, 8.0};

    // Offsets in the bin, east and north, for a rect of degrees within it.
    static std::vector<std::pair<int, int>> square(double west, double south, double east,
                                                   double north, bool clockwise) {
        const auto step = [](double degrees) { return static_cast<int>(degrees / 20 * 65535); };
        std::vector<std::pair<int, int>> corners = {{step(west), step(south)},
                                                    {step(east), step(south)},
                                                    {step(east), step(north)},
                                                    {step(west), step(north)}};
        if (clockwise) std::reverse(corners.begin(), corners.end());
        return corners;
    }

    // Writes the data into `folder`, leaving out the layers not asked for.
    static void writeData(const fs::path& folder, bool borders = true, bool rivers = true) {
        fs::create_directories(folder);
        kxtest::FixtureFile shores;
        kxtest::FixtureSegment river(2, 4, 4, square(12, 2, 18, 3, true));
        river.riverLake = true;
        shores.bins = {
            {kLandBin,
             {1, 1, 1, 1},
             {{2, 4, 4, square(2, 2, 6, 6, true)}, {3, 4, 4, square(3, 3, 5, 5, false)}, river}}};
        kxtest::writeBinnedFile(folder / "binned_GSHHS_c.nc", shores);
        kxtest::FixtureFile lines;
        lines.lines = true;
        if (borders) {
            lines.bins = {{kLandBin, {}, {{1, 0, 0, {{37027, 0}, {37027, 65535}}}}}};
            kxtest::writeBinnedFile(folder / "binned_border_c.nc", lines);
        }
        if (rivers) {
            lines.bins = {{kLandBin, {}, {{1, 0, 0, {{0, 50134}, {65535, 50134}}}}}};
            kxtest::writeBinnedFile(folder / "binned_river_c.nc", lines);
        }
    }

    // The data and the picture in `folder`, written before the map that reads them is made.
    static fs::path madeIn(const kxtest::TempFolder& folder) {
        writeData(folder / "data");
        const uint32_t grey = 0xff4d4d4du;  // 0.3 grey, opaque
        Image(36, 18, 1.0, std::vector<uint32_t>(36 * 18, grey)).writePNG(folder / "world.png");
        return folder / "world.png";
    }

    fs::path picture() const { return temp / "world.png"; }

    // What the map draws with the border or river left out of its data.
    Image renderWithout(bool borders, bool rivers, const BaseMapViewport& viewport,
                        MapType type) const {
        const fs::path folder = temp / (borders ? "no-rivers" : "no-borders");
        writeData(folder, borders, rivers);
        return render(BaseMap(picture(), folder), viewport, type);
    }

    kxtest::TempFolder temp;
    const BaseMap map{madeIn(temp), temp / "data"};
    // The land bin and its neighbours at a country's zoom, and the world.
    const BaseMapViewport country = viewAround({41.0, 10.0}, 24.0, 2.0);
    const BaseMapViewport world = viewAround({0.0, 0.0}, 360.0, 2.0);
};

// The probes lie clear of the graticule, every 5 degrees at this zoom.
TEST_F(BaseMapOverMadeDataTest, StandardMapPaintsLandLakesRiversAndIslandsInOrder) {
    const Image image = render(map, country, MapType::standard);
    const struct {
        const char* place;
        Coordinate probe;
        Color expected;
    } cases[] = {
        {"the land", {41.0, 8.0}, kLand},
        {"the lake", {32.5, 2.5}, kSea},
        {"the island in it", {34.0, 4.0}, kLand},
        {"the wide river", {32.5, 16.0}, kSea},
        {"the sea east of the bin", {41.0, 21.5}, kSea},
        {"the sea north of it", {52.0, 8.0}, kSea},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(colorAt(image, pointOf(country, c.probe), c.expected)) << c.place;
}

// A border or a river is found by drawing the map without it: the pixels that change lie along
// the line, a thin band of them.
TEST_F(BaseMapOverMadeDataTest, BordersAndRiversLieThinOnTheStandardAndHybridMaps) {
    const struct {
        const char* name;
        bool border;  // else the river
        MapType type;
        bool worldZoom;
        bool shows;
    } cases[] = {
        {"a border on the standard map", true, MapType::standard, false, true},
        {"a river on the standard map", false, MapType::standard, false, true},
        {"a border on the hybrid map", true, MapType::hybrid, false, true},
        {"a river on the hybrid map", false, MapType::hybrid, false, true},
        {"no border on the satellite map", true, MapType::satellite, false, false},
        {"no river on the satellite map", false, MapType::satellite, false, false},
        {"a border at world zoom", true, MapType::standard, true, true},
        {"no river at world zoom", false, MapType::standard, true, false},
        {"no river at world zoom on the hybrid map", false, MapType::hybrid, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BaseMapViewport& viewport = c.worldZoom ? world : country;
        const Image with = render(map, viewport, c.type);
        const Image without = renderWithout(!c.border, c.border, viewport, c.type);
        if (!c.shows) {
            EXPECT_EQ(differingPixels(with, without), 0u);
            continue;
        }
        const Point line = pointOf(viewport, c.border ? kBorderAt : kRiverAt);
        double nearest = std::numeric_limits<double>::infinity(), farthest = 0.0;
        for (int y = 0; y < with.pixelHeight(); ++y) {
            for (int x = 0; x < with.pixelWidth(); ++x) {
                if (with.pixel(x, y) == without.pixel(x, y)) continue;
                const double across =
                    std::abs((c.border ? x : y) + 0.5 - (c.border ? line.x : line.y) * 2.0) / 2.0;
                nearest = std::min(nearest, across);
                farthest = std::max(farthest, across);
            }
        }
        EXPECT_LT(nearest, 0.5) << "points from the line";
        EXPECT_LT(farthest, 1.0) << "points from the line";
    }
}

TEST_F(BaseMapOverMadeDataTest, HybridMapOutlinesShoresInYellowAndWideRiversAsRivers) {
    for (const bool worldZoom : {false, true}) {
        SCOPED_TRACE(worldZoom ? "world zoom" : "a country's zoom");
        const BaseMapViewport& viewport = worldZoom ? world : country;
        const Image satellite = render(map, viewport, MapType::satellite);
        const Image hybrid = render(map, viewport, MapType::hybrid);
        const auto colour = [&](Coordinate at) {
            const Point point = pointOf(viewport, at);
            return hybrid.colorAt(static_cast<int>(point.x * 2), static_cast<int>(point.y * 2));
        };
        const auto untouched = [&](Coordinate at) {
            const Point point = pointOf(viewport, at);
            const int x = static_cast<int>(point.x * 2);
            const int y = static_cast<int>(point.y * 2);
            return hybrid.pixel(x, y) == satellite.pixel(x, y);
        };
        // The lake's western shore, and its island's.
        for (const Coordinate shore : {Coordinate{34.5, 2.0}, Coordinate{34.5, 3.0}}) {
            const Color c = colour(shore);
            EXPECT_TRUE(c.red > c.blue + 0.2 && c.green > c.blue + 0.2)
                << shore.longitude << ": " << kxtest::describe(c);
        }
        // The wide river's southern bank: a river's colour, and none at world zoom.
        const Coordinate bank{32.0, 16.5};
        if (worldZoom) {
            EXPECT_TRUE(untouched(bank));
        } else {
            const Color c = colour(bank);
            EXPECT_TRUE(c.blue > c.red + 0.1 && c.blue > c.green) << kxtest::describe(c);
        }
        // The land bin's sides are where the data cuts the land, not shores.
        for (const Coordinate side : {Coordinate{37.5, 0.0}, Coordinate{37.5, 20.0},
                                      Coordinate{30.0, 7.5}, Coordinate{50.0, 7.5}}) {
            EXPECT_TRUE(untouched(side)) << side.latitude << ", " << side.longitude;
        }
    }
}

// With the detail of every resolution at hand, the map takes the one its pixels need: here
// intermediate at scale 1 and high at scale 2, the high data alone having a lake at 40.5-41.5 N,
// 10.5-11.5 E.
TEST(BaseMapDetail, DrawsTheDetailItsPixelsNeed) {
    kxtest::TempFolder temp;
    kxtest::FixtureFile intermediate;
    intermediate.binMinutes = 300;
    intermediate.bins = {{9 * 72 + 2, {1, 1, 1, 1}, {}}};  // 40-45 N, 10-15 E
    kxtest::writeBinnedFile(temp / "binned_GSHHS_i.nc", intermediate);
    kxtest::FixtureFile high;
    high.binMinutes = 120;
    high.bins = {{24 * 180 + 5,  // 40-42 N, 10-12 E
                  {1, 1, 1, 1},
                  {{2, 4, 4, {{16384, 16384}, {16384, 49151}, {49151, 49151}, {49151, 16384}}}}}};
    kxtest::writeBinnedFile(temp / "binned_GSHHS_h.nc", high);
    const BaseMap map(temp / "no-image.png", temp.path());
    for (const auto& [scale, expected] : {std::pair{1.0, kLand}, std::pair{2.0, kSea}}) {
        const BaseMapViewport view = viewAround({41.0, 11.0}, 3.0, scale);
        EXPECT_TRUE(
            colorAt(render(map, view, MapType::standard), pointOf(view, {41.2, 11.2}), expected))
            << "scale " << scale;
    }
}

// A folder of shoreline data that is missing or cannot be read, made for the case.
struct MissingData {
    const char* name;
    void (*make)(const fs::path& folder);
    const char* logged;
};

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

const MissingData kMissingData[] = {
    {"no folder", [](const fs::path&) {}, "Base map: no shoreline data, drawing plain sea"},
    {"a folder of other files",
     [](const fs::path& folder) { writeFile(folder / "README", "nothing here"); },
     "Base map: no shoreline data, drawing plain sea"},
    {"a shoreline file that is not netCDF",
     [](const fs::path& folder) { writeFile(folder / "binned_GSHHS_c.nc", std::string(200, 'x')); },
     "Base map: cannot read the shoreline data"},
    {"a shoreline file cut short",
     [](const fs::path& folder) {
         std::ifstream in(BaseMap::defaultShorelineFolder() / "binned_GSHHS_c.nc",
                          std::ios::binary);
         const std::string bytes{std::istreambuf_iterator<char>(in), {}};
         writeFile(folder / "binned_GSHHS_c.nc", bytes.substr(0, bytes.size() / 2));
     },
     "Base map: cannot read the shoreline data"},
};

TEST(BaseMapWithoutData, DrawsPlainSeaAndTheGraticuleAndLogsOnce) {
    for (const MissingData& data : kMissingData) {
        SCOPED_TRACE(data.name);
        kxtest::TempFolder temp;
        const fs::path folder = temp / "data";
        data.make(folder);
        LogCapture log;
        const BaseMap map(temp / "no-image.png", folder);

        const Image first = render(map, kWorld, MapType::standard);
        const Image again = render(map, kWorld, MapType::standard);
        EXPECT_EQ(log.count(data.logged), 1u);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(differingPixels(first, again), 0u);

        EXPECT_EQ(distinctPixels(first).size(), 2u);
        EXPECT_TRUE(colorAt(first, {25, 25}, kSea));
        EXPECT_TRUE(colorAt(first, pointOf(kWorld, {0, 0}), kSeaUnderGraticule));
        EXPECT_TRUE(colorAt(first, pointOf(kWorld, {5, 5}), kSea));

        // Without its picture the satellite map is the standard one, and says so once.
        const Image satellite = render(map, kWorld, MapType::satellite);
        render(map, kWorld, MapType::hybrid);
        EXPECT_EQ(log.count("Base map: no world image"), 1u);
        EXPECT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(differingPixels(first, satellite), 0u);
    }
}

TEST(BaseMapThreads, ThreadsDrawingAtOnceLoadTheDataOnce) {
    for (const bool withData : {true, false}) {
        kxtest::TempFolder temp;
        LogCapture log;
        const BaseMap map(withData ? BaseMap::defaultWorldImageFile() : temp / "missing.png",
                          withData ? BaseMap::defaultShorelineFolder() : temp / "missing");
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
        const Point sahara = pointOf(kWorld, {26.5, 28.0});
        EXPECT_EQ(static_cast<bool>(colorAt(*images[0], sahara, kSea)), !withData);
        EXPECT_EQ(log.lines().size(), withData ? 0u : 2u);
    }
}

}  // namespace
}  // namespace platform
