#include "platform/map/gshhg_atlas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/log.h"
#include "tests/map/gshhg_fixture.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using kxtest::FixtureFile;

constexpr double kWorld = kMapWorldSize;

// The map rect `spanDegrees` of longitude across, centred on a position, as a square view.
MapRect squareAround(Coordinate centre, double spanDegrees) {
    const MapPoint middle = mapPointForCoordinate(centre);
    const double side = spanDegrees / 360.0 * kWorld;
    return {{middle.x - side / 2, middle.y - side / 2}, {side, side}};
}

// Map points per pixel for a view `spanDegrees` across on a screen 320 points wide.
double pixelOf(double spanDegrees, double scale = 1.0) {
    return spanDegrees / 360.0 * kWorld / (320.0 * scale);
}

bool insideRings(const std::vector<std::vector<MapPoint>>& rings, double xOffset, MapPoint p) {
    bool in = false;
    for (const auto& ring : rings) {
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const MapPoint a{ring[i].x + xOffset, ring[i].y};
            const MapPoint b{ring[j].x + xOffset, ring[j].y};
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
    }
    return in;
}

// The deepest shoreline level holding a position: 0 sea, 1 land, 2 lake (of either kind), 3
// island in a lake.
int levelAt(const GshhgView& view, Coordinate where) {
    const MapPoint p = mapPointForCoordinate(where);
    const std::pair<GshhgArea, int> levels[] = {{GshhgArea::land, 1},
                                                {GshhgArea::lake, 2},
                                                {GshhgArea::riverLake, 2},
                                                {GshhgArea::island, 3},
                                                {GshhgArea::pond, 4}};
    int deepest = 0;
    for (const auto& piece : view.shores) {
        for (const auto& [area, level] : levels) {
            if (insideRings(piece.bin->rings(area), piece.xOffset, p))
                deepest = std::max(deepest, level);
        }
    }
    return deepest;
}

TEST(GshhgResolutionTest, TheCoarsestWithinTwoPixelsAtTheLatitude) {
    const struct {
        const char* view;
        double mapPointsPerPixel;
        double latitude;
        GshhgResolution resolution;
    } cases[] = {
        {"the world", pixelOf(360), 0, GshhgResolution::crude},
        {"the world at scale 2", pixelOf(360, 2), 0, GshhgResolution::crude},
        {"a continent", pixelOf(40), 50, GshhgResolution::low},
        {"Britain and the Channel", pixelOf(10), 52, GshhgResolution::intermediate},
        {"a city at the equator", pixelOf(1.5), 0, GshhgResolution::intermediate},
        {"London", pixelOf(1.5), 51.5, GshhgResolution::high},
        {"London at scale 2", pixelOf(1.5, 2), 51.5, GshhgResolution::high},
        {"a few streets", pixelOf(0.05), 51.5, GshhgResolution::full},
        {"a pixel of no size", 0.0, 0, GshhgResolution::crude},
        {"a pixel that is not a number", std::nan(""), 0, GshhgResolution::crude},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GshhgAtlas::resolutionFor(c.mapPointsPerPixel, c.latitude), c.resolution)
            << c.view;
    }
}

// A folder of crude files made to order: one land bin (lon 0-20, lat 30-50) with a lake in it,
// and in the same bin a national border, an internal one, and rivers of three levels.
class GshhgAtlasTest : public testing::Test {
protected:
    static constexpr int kLandBin = 2 * 18;  // row 2 (30-50 N), column 0 (0-20 E)

    GshhgAtlasTest() {
        FixtureFile shores;
        shores.bins = {
            {kLandBin,
             {1, 1, 1, 1},
             {{2,
               4,
               4,
               {{16384, 16384}, {16384, 32768}, {32768, 32768}, {32768, 16384}, {16384, 16384}}}}}};
        write("binned_GSHHS_c.nc", shores);
        FixtureFile borders;
        borders.lines = true;
        borders.bins = {
            {kLandBin,
             {},
             {{1, 0, 0, {{0, 0}, {65535, 65535}}}, {2, 0, 0, {{0, 65535}, {65535, 0}}}}}};
        write("binned_border_c.nc", borders);
        FixtureFile rivers;
        rivers.lines = true;
        rivers.bins = {{kLandBin,
                        {},
                        {{1, 0, 0, {{0, 100}, {200, 300}}},
                         {2, 0, 0, {{0, 400}, {500, 600}}},
                         {3, 0, 0, {{0, 700}, {800, 900}}},
                         {1, 0, 0, {{0, 1000}}}}}};
        write("binned_river_c.nc", rivers);
    }

    void write(const char* name, const FixtureFile& fixture) {
        kxtest::writeBinnedFile(folder / name, fixture);
    }

    kxtest::TempFolder folder;
};

TEST_F(GshhgAtlasTest, GivesTheBinsThatMeetTheRect) {
    const GshhgAtlas atlas(folder.path());
    ASSERT_TRUE(atlas.hasShorelines());
    // 5-15 E, 40-60 N: column 0, rows 1 and 2.
    const auto view = atlas.viewOf(squareAround({50, 10}, 10), pixelOf(360));
    EXPECT_EQ(view.resolution, GshhgResolution::crude);
    ASSERT_EQ(view.shores.size(), 2u);
    ASSERT_EQ(view.borders.size(), 2u);
    ASSERT_EQ(view.rivers.size(), 2u);
    const MapPoint northWest = mapPointForCoordinate({50, 0});
    const MapPoint southEast = mapPointForCoordinate({30, 20});
    std::set<std::pair<double, double>> origins;
    for (const auto& piece : view.shores) {
        EXPECT_EQ(piece.xOffset, 0.0);
        origins.insert({piece.bin->bounds.minX(), piece.bin->bounds.minY()});
    }
    EXPECT_TRUE(origins.contains({northWest.x, northWest.y}));
    const auto land = std::find_if(view.shores.begin(), view.shores.end(), [&](const auto& p) {
        return p.bin->bounds.minY() == northWest.y;
    });
    EXPECT_NEAR(land->bin->bounds.maxX(), southEast.x, 1e-6);
    EXPECT_NEAR(land->bin->bounds.maxY(), southEast.y, 1e-6);
}

TEST_F(GshhgAtlasTest, ProjectsLandAndLakesAndKeepsOnlyMajorLines) {
    const GshhgAtlas atlas(folder.path());
    const auto view = atlas.viewOf(squareAround({40, 10}, 2), pixelOf(360));
    ASSERT_EQ(view.shores.size(), 1u);
    EXPECT_EQ(levelAt(view, {45, 15}), 1);     // land all round the bin
    EXPECT_EQ(levelAt(view, {37.5, 7.5}), 2);  // the lake, 5-10 E and 35-40 N
    ASSERT_EQ(view.borders.size(), 1u);
    ASSERT_EQ(view.borders[0].bin->lines.size(), 1u);  // the national border alone
    EXPECT_EQ(view.borders[0].bin->lines[0].front(), mapPointForCoordinate({30, 0}));
    EXPECT_EQ(view.rivers[0].bin->lines.size(), 2u);  // levels 1 and 2; one point is no line
}

TEST_F(GshhgAtlasTest, GivesTheNextWorldsBinsWithTheirOffsets) {
    const GshhgAtlas atlas(folder.path());
    // 170 E to 190 E (170 W): the last column of this world and the first of the next.
    const auto across = atlas.viewOf(squareAround({40, 180}, 20), pixelOf(360));
    std::set<double> offsets;
    for (const auto& piece : across.shores)
        offsets.insert(piece.xOffset);
    EXPECT_EQ(offsets, (std::set<double>{0.0, kWorld}));
    // The land bin seen from one world to the west: 10 E drawn at 350 W.
    const auto west = atlas.viewOf(squareAround({40, -350}, 2), pixelOf(360));
    ASSERT_EQ(west.shores.size(), 1u);
    EXPECT_EQ(west.shores[0].xOffset, -kWorld);
    EXPECT_EQ(levelAt(west, {41, -349}), 1);
    EXPECT_EQ(levelAt(west, {37.5, -352.5}), 2);
    EXPECT_TRUE(atlas.viewOf(MapRect::null(), 1.0).shores.empty());
    EXPECT_TRUE(atlas.viewOf({{0, 0}, {-5, 10}}, 1.0).shores.empty());
}

TEST_F(GshhgAtlasTest, StandsInTheNearestInstalledResolutionFinerFirst) {
    FixtureFile high;
    high.binMinutes = 120;
    write("binned_GSHHS_h.nc", high);
    const GshhgAtlas atlas(folder.path());
    const struct {
        double spanDegrees;
        GshhgResolution wanted;
        GshhgResolution given;
    } cases[] = {
        {360, GshhgResolution::crude, GshhgResolution::crude},
        {20, GshhgResolution::low, GshhgResolution::high},
        {3, GshhgResolution::intermediate, GshhgResolution::high},
        {0.05, GshhgResolution::full, GshhgResolution::high},
    };
    for (const auto& c : cases) {
        const double pixel = pixelOf(c.spanDegrees);
        ASSERT_EQ(GshhgAtlas::resolutionFor(pixel, 0), c.wanted);
        EXPECT_EQ(atlas.viewOf(squareAround({0, 10}, c.spanDegrees), pixel).resolution, c.given)
            << c.spanDegrees;
    }
    const kxtest::TempFolder empty;
    const GshhgAtlas nothing(empty.path());
    EXPECT_FALSE(nothing.hasShorelines());
    EXPECT_TRUE(nothing.viewOf(squareAround({0, 10}, 10), pixelOf(10)).shores.empty());
}

// A tile of a map zoomed out to the whole world may reach from the tropics past the pole:
// its detail is the one the pixels nearest the equator need, not the one at its middle.
TEST_F(GshhgAtlasTest, TakesTheResolutionAtTheRectsLatitudeNearestTheEquator) {
    for (const auto& [name, minutes] :
         {std::pair{"binned_GSHHS_l.nc", 600}, std::pair{"binned_GSHHS_i.nc", 300},
          std::pair{"binned_GSHHS_h.nc", 120}}) {
        FixtureFile file;
        file.binMinutes = minutes;
        write(name, file);
    }
    const GshhgAtlas atlas(folder.path());
    // 30 km a pixel at the equator: crude up to 60 degrees north or south, low at 70.
    const double pixel = 30000.0 / 40075016.686 * kWorld;
    ASSERT_EQ(GshhgAtlas::resolutionFor(pixel, 60), GshhgResolution::crude);
    ASSERT_EQ(GshhgAtlas::resolutionFor(pixel, 70), GshhgResolution::low);
    const auto between = [](double north, double south) {
        const double top = mapPointForCoordinate({north, 0}).y;
        const double bottom = south < -90 ? 1.5 * kWorld : mapPointForCoordinate({south, 0}).y;
        return MapRect{{0, top}, {kWorld / 4, bottom - top}};
    };
    const struct {
        const char* rect;
        MapRect area;
        GshhgResolution resolution;
    } cases[] = {
        {"80 N to 70 N", between(80, 70), GshhgResolution::low},
        {"80 N to 60 S", between(80, -60), GshhgResolution::crude},
        {"70 S to 80 S", between(-70, -80), GshhgResolution::low},
        {"60 S to past the world's southern edge", between(-60, -100), GshhgResolution::crude},
    };
    for (const auto& c : cases)
        EXPECT_EQ(atlas.viewOf(c.area, pixel).resolution, c.resolution) << c.rect;
}

TEST_F(GshhgAtlasTest, KeepsTheCacheWithinItsBoundLeastRecentlyUsedFirst) {
    const GshhgAtlas roomy(folder.path());
    const auto first = roomy.viewOf(squareAround({40, 10}, 2), pixelOf(360));
    const auto again = roomy.viewOf(squareAround({40, 10}, 2), pixelOf(360));
    EXPECT_EQ(first.shores[0].bin, again.shores[0].bin);  // served from the cache

    constexpr size_t kBound = 4096;
    const GshhgAtlas tight(folder.path(), kBound);
    const auto world = tight.viewOf(MapRect::world(), pixelOf(360));
    ASSERT_EQ(world.shores.size(), 162u);
    EXPECT_LE(tight.cachedBytes(), kBound);
    // Every piece handed out stays whole, cached or not.
    for (const auto& piece : world.shores)
        EXPECT_FALSE(piece.bin->bounds.isNull());
    // The rivers, read last, are still cached; the first shoreline bins have gone.
    const auto lastRiver = world.rivers.back();
    const MapRect lastRiverRect = lastRiver.bin->bounds.inset(1, 1);
    EXPECT_EQ(tight.viewOf(lastRiverRect, pixelOf(360)).rivers[0].bin, lastRiver.bin);
    const MapRect firstShoreRect = world.shores.front().bin->bounds.inset(1, 1);
    EXPECT_NE(tight.viewOf(firstShoreRect, pixelOf(360)).shores[0].bin, world.shores.front().bin);
}

TEST_F(GshhgAtlasTest, LogsAFileThatCannotBeReadOnce) {
    std::ofstream(folder / "binned_GSHHS_c.nc", std::ios::trunc) << "not netCDF";
    const GshhgAtlas atlas(folder.path());
    const LogCapture log;
    for (int i = 0; i < 3; ++i) {
        const auto view = atlas.viewOf(squareAround({40, 10}, 2), pixelOf(360));
        EXPECT_TRUE(view.shores.empty());
        EXPECT_EQ(view.borders.size(), 1u);  // the other layers are unaffected
    }
    EXPECT_EQ(log.count("cannot read the shoreline data"), 1u);
}

TEST_F(GshhgAtlasTest, ThreadsAskingAtOnceShareOneCache) {
    const GshhgAtlas atlas(folder.path(), 8192);
    const Coordinate centres[] = {{40, 10}, {-20, 100}, {60, -120}, {0, 179}};
    // The libraries under the reader print nothing of their own from the threads either.
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    std::vector<size_t> pieces(8, 0);
    for (size_t t = 0; t < pieces.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                const auto view = atlas.viewOf(squareAround(centres[t % 4], 40), pixelOf(360));
                pieces[t] = view.shores.size() + view.borders.size() + view.rivers.size();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (size_t t = 0; t < pieces.size(); ++t) {
        const auto alone = atlas.viewOf(squareAround(centres[t % 4], 40), pixelOf(360));
        EXPECT_EQ(pieces[t], alone.shores.size() + alone.borders.size() + alone.rivers.size());
    }
    EXPECT_LE(atlas.cachedBytes(), 8192u);
}

// The data Debian installs, where it is installed.
class GshhgInstalledDataTest : public testing::Test {
protected:
    void SetUp() override {
        const auto folder = GshhgAtlas::defaultDataFolder();
        if (!std::filesystem::exists(folder / "binned_GSHHS_h.nc") ||
            !std::filesystem::exists(folder / "binned_GSHHS_c.nc")) {
            GTEST_SKIP() << "no GSHHG data in " << folder;
        }
    }
    const GshhgAtlas atlas;
};

TEST_F(GshhgInstalledDataTest, LondonAtACitysZoomHasTheThamesEstuaryInDetail) {
    const auto view = atlas.viewOf(squareAround({51.5, 0.3}, 1.5), pixelOf(1.5, 2));
    EXPECT_EQ(view.resolution, GshhgResolution::high);
    EXPECT_EQ(levelAt(view, {51.5007, -0.1246}), 1);  // Westminster
    EXPECT_EQ(levelAt(view, {51.48, 0.9}), 0);        // the estuary off Southend
    EXPECT_EQ(levelAt(view, {51.40, 0.55}), 1);       // the Hoo peninsula
    EXPECT_EQ(levelAt(view, {51.56, 0.85}), 1);       // Foulness
    // The estuary's shore between Gravesend and Shoeburyness is drawn with many points.
    const MapPoint gravesend = mapPointForCoordinate({51.6, 0.35});
    const MapPoint shoebury = mapPointForCoordinate({51.4, 0.85});
    size_t points = 0;
    for (const auto& piece : view.shores) {
        for (const auto& ring : piece.bin->rings(GshhgArea::land)) {
            for (const MapPoint& p : ring)
                points +=
                    p.x > gravesend.x && p.x < shoebury.x && p.y > gravesend.y && p.y < shoebury.y;
        }
    }
    EXPECT_GT(points, 100u);  // where the coarse outlines had a triangle
    EXPECT_FALSE(view.rivers.empty());
}

TEST_F(GshhgInstalledDataTest, TheWorldAtACrudeResolutionHasItsSeasLakesAndBorders) {
    const auto view = atlas.viewOf(MapRect::world(), pixelOf(360));
    EXPECT_EQ(view.resolution, GshhgResolution::crude);
    EXPECT_EQ(levelAt(view, {23, 10}), 1);    // the Sahara
    EXPECT_EQ(levelAt(view, {30, -40}), 0);   // the Atlantic
    EXPECT_EQ(levelAt(view, {-1, 33}), 2);    // Lake Victoria
    EXPECT_EQ(levelAt(view, {42, 50.5}), 2);  // the Caspian Sea
    EXPECT_EQ(levelAt(view, {-80, 60}), 1);   // Antarctica
    size_t borderLines = 0;
    for (const auto& piece : view.borders)
        borderLines += piece.bin->lines.size();
    EXPECT_GT(borderLines, 100u);

    // The widest reaches of the great rivers are lakes of their own kind; the great lakes are not.
    size_t riverLakes = 0;
    bool victoriaIsALake = false;
    for (const auto& piece : view.shores) {
        riverLakes += piece.bin->rings(GshhgArea::riverLake).size();
        victoriaIsALake =
            victoriaIsALake || insideRings(piece.bin->rings(GshhgArea::lake), piece.xOffset,
                                           mapPointForCoordinate({-1, 33}));
    }
    EXPECT_GT(riverLakes, 10u);
    EXPECT_TRUE(victoriaIsALake);
}

TEST_F(GshhgInstalledDataTest, AnIslandInALakeAtHighResolution) {
    const auto view = atlas.viewOf(squareAround({48.0, -88.9}, 1.5), pixelOf(1.5, 2));
    EXPECT_EQ(levelAt(view, {48.0, -88.9}), 3);  // Isle Royale, in Lake Superior
    EXPECT_EQ(levelAt(view, {47.6, -88.9}), 2);  // the lake
}

}  // namespace
}  // namespace platform
