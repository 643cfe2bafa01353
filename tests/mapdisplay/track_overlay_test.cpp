#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "map/QUILOverlayLine.h"
#include "map/QUILOverlayLineView.h"
#include "platform/foundation/device.h"
#include "platform/graphics/image_canvas.h"
#include "platform/map/map_tile_sources.h"
#include "platform/ui/headless_screen.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/map/map_fixture.h"
#include "tests/mapdisplay/map_traffic_fixture.h"
#include "tests/support/golden_image.h"

namespace {

using platform::Color;
using platform::Coordinate;
using platform::Image;
using platform::Json;
using platform::MapPoint;
using platform::MapRect;
using platform::Point;

Color shade(int red, int blue) {
    return Color::rgba(red / 255.0, 0.0, blue / 255.0);
}

TEST(TrackColourTest, EachHeightTakesTheRowBelowItsThreshold) {
    struct Case {
        double height;
        int red, blue;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case c :
         {Case{42001, 255, 0}, Case{42000, 248, 6}, Case{40000, 241, 13}, Case{35000, 220, 34},
          Case{12000, 130, 124}, Case{12001, 137, 117}, Case{1000, 55, 199}, Case{100.5, 13, 241},
          Case{100, 0, 255}, Case{0, 0, 255}, Case{-500, 0, 255}, Case{1e9, 255, 0},
          Case{nan, 0, 255}}) {
        EXPECT_EQ(QUILOverlayLineView::colorForHex(c.height), shade(c.red, c.blue)) << c.height;
    }
    // From blue for the lowest to red for the highest, step by step.
    Color last = QUILOverlayLineView::colorForHex(0);
    for (double height = 50; height < 43000; height += 50) {
        const Color colour = QUILOverlayLineView::colorForHex(height);
        EXPECT_GE(colour.red, last.red) << height;
        EXPECT_LE(colour.blue, last.blue) << height;
        EXPECT_EQ(colour.green, 0.0);
        last = colour;
    }
}

TEST(TrackOverlayTest, HoldsTheTrackAsMapPointsAndACopyOfItsHeights) {
    std::vector<Json> heights{1000, "2000"};
    const QUILOverlayLine line({{51.1, -0.1}, {51.2, -0.2}}, heights);
    heights.clear();
    ASSERT_EQ(line.pointCount(), 2u);
    EXPECT_EQ(line.points()[1], platform::mapPointForCoordinate({51.2, -0.2}));
    EXPECT_EQ(line.heightCount(), 2u);
    EXPECT_EQ(line.heightArray()[1], Json("2000"));
    EXPECT_NEAR(line.coordinate().latitude, 51.1, 1e-9);
    EXPECT_NEAR(line.coordinate().longitude, -0.1, 1e-9);
    EXPECT_EQ(line.boundingMapRect(), MapRect::world());
}

TEST(TrackOverlayTest, ATrackWithoutPointsHasNoLocationAndIsNeverDrawn) {
    auto line = std::make_shared<QUILOverlayLine>(std::vector<Coordinate>{}, std::vector<Json>{});
    EXPECT_FALSE(line->coordinate().isValid());
    const QUILOverlayLineView view(line);
    EXPECT_FALSE(view.canDrawMapRect(MapRect::world(), 1.0));
    // Asked to draw all the same, it reads no point.
    platform::ImageCanvas canvas({16, 16}, 1.0);
    view.drawMapRect(MapRect::world(), 1.0, canvas.context());
    EXPECT_FALSE(canvas.hasDrawn());

    const QUILOverlayLineView single(
        std::make_shared<QUILOverlayLine>(std::vector<Coordinate>{{1, 1}}, std::vector<Json>{0}));
    EXPECT_TRUE(single.canDrawMapRect(MapRect::world(), 1.0));
}

TEST(TrackOverlayTest, ASegmentCountsWhenItsBoxMeetsTheRect) {
    const MapRect rect{{100, 100}, {100, 100}};
    struct Case {
        const char* what;
        MapPoint p, q;
        bool meets;
    };
    for (const Case c : {
             Case{"across it", {50, 150}, {250, 150}, true},
             Case{"beside it, its box over a corner", {150, 20}, {20, 150}, true},
             Case{"touching an edge", {200, 50}, {200, 300}, true},
             Case{"just past an edge", {201, 50}, {201, 300}, false},
             Case{"either way round", {300, 300}, {150, 150}, true},
         }) {
        EXPECT_EQ(QUILOverlayLineView::segmentBoxIntersectsMapRect(c.p, c.q, rect), c.meets)
            << c.what;
    }
}

// Draws tracks into one tile, as the map does: 256 points a side at zoom level 14 (64 map
// points per point), where a road is 5 points wide.
class TrackTileTest : public testing::Test {
protected:
    static constexpr double kMapPointsPerPoint = 64.0;
    static constexpr double kRoadPoints = 5.0;

    ~TrackTileTest() override { platform::overrideDevice(std::nullopt); }

    // The tile's own point (x, y) as a coordinate.
    static Coordinate at(double x, double y) {
        return platform::coordinateForMapPoint(
            {kTile.minX() + x * kMapPointsPerPoint, kTile.minY() + y * kMapPointsPerPoint});
    }

    // The tile drawn on a screen of `scale`.
    static Image draw(const std::vector<Point>& points, std::vector<Json> heights,
                      double scale = 2.0) {
        platform::DeviceFacts device = platform::DeviceFacts::ofThisMachine();
        device.screenScale = scale;
        platform::overrideDevice(device);
        std::vector<Coordinate> track;
        for (const Point p : points)
            track.push_back(at(p.x, p.y));
        const platform::OverlayTileSource tiles(
            1, std::make_shared<QUILOverlayLineView>(
                   std::make_shared<QUILOverlayLine>(track, std::move(heights))));
        auto picture = tiles.render(kTile, scale);
        if (!picture) return platform::ImageCanvas({256, 256}, scale).image();
        return *picture;
    }

    static bool blank(const Image& image) { return !kxtest::inkBounds(image, Color::clearColor()); }

    static constexpr MapRect kTile{{134217728.0, 134217728.0}, {256 * 64.0, 256 * 64.0}};
};

TEST_F(TrackTileTest, SegmentsTakeTheHeightOfTheirEndPointAndTheLastOneTheHeightReadLast) {
    const Image three = draw({{30, 30}, {200, 30}, {200, 200}}, {0, 35000, 40000});
    EXPECT_TRUE(kxtest::colorAt(three, {115, 30}, shade(220, 34)));
    EXPECT_TRUE(kxtest::colorAt(three, {200, 115}, shade(220, 34)));

    const Image two = draw({{30, 30}, {200, 200}}, {35000, 40000});
    EXPECT_TRUE(kxtest::colorAt(two, {115, 115}, shade(0, 255)));

    // Heights given as texts are read as their numbers.
    const Image texts = draw({{30, 30}, {200, 30}, {200, 200}}, {"0", "35000", "40000"});
    EXPECT_TRUE(kxtest::colorAt(texts, {115, 30}, shade(220, 34)));
}

TEST_F(TrackTileTest, PointsNearerThanFiveScreenPointsToTheLastKeptAreSkipped) {
    struct Case {
        double gap;  // screen points from the first point up to the second
        bool skipped;
    };
    for (const Case c : {Case{4, true}, Case{7, false}}) {
        SCOPED_TRACE(c.gap);
        const Image tile =
            draw({{30, 100}, {30, 100 - c.gap}, {200, 100}, {200, 200}}, {0, 21000, 35000, 40000});
        // Up from the first point, past its round cap and clear of the next segment's.
        const Point up{30, 96.8};
        EXPECT_TRUE(kxtest::colorAt(tile, up, c.skipped ? Color::clearColor() : shade(165, 89)));
        // The next segment starts at the last point kept and has its own end point's colour.
        const Point across{115, c.skipped ? 100 : 100 - c.gap / 2};
        EXPECT_TRUE(kxtest::colorAt(tile, across, shade(220, 34)));
    }
}

TEST_F(TrackTileTest, OnlyTheLastSegmentIsTestedAgainstTheTileItself) {
    // A north-south segment 1 point east of the tile: its 5-point line reaches 1.5 points in.
    const Point probe{255.5, 125};
    const Image middle = draw({{600, 125}, {257, 50}, {257, 200}, {600, 300}}, {0, 0, 0, 0});
    EXPECT_TRUE(kxtest::colorAt(middle, probe, shade(0, 255))) << "the tile widened counts";
    const Image last = draw({{600, 125}, {257, 50}, {257, 200}}, {0, 0, 0});
    EXPECT_TRUE(kxtest::colorAt(last, probe, Color::clearColor())) << "the tile itself counts";
}

TEST_F(TrackTileTest, TheLineIsHalfAsWideOnAScreenOfScaleOne) {
    // The line's cover down one column, in points.
    const auto width = [&](double scale) {
        const Image tile = draw({{20, 128}, {236, 128}}, {0, 0}, scale);
        double cover = 0.0;
        for (int y = 0; y < tile.pixelHeight(); ++y)
            cover += tile.colorAt(tile.pixelWidth() / 2, y).alpha;
        return cover / scale;
    };
    EXPECT_NEAR(width(2.0), kRoadPoints, 0.1);
    EXPECT_NEAR(width(1.0), kRoadPoints / 2, 0.1);
}

TEST_F(TrackTileTest, HeightsThatDoNotMatchThePointsDrawNothing) {
    const std::vector<Point> points{{30, 30}, {200, 30}, {200, 200}};
    EXPECT_TRUE(blank(draw(points, {0, 1000})));
    EXPECT_TRUE(blank(draw(points, {0, 1000, 2000, 3000})));
    EXPECT_FALSE(blank(draw(points, {0, 1000, 2000})));
}

// --- The track on the map screen ---

// The map screen over a flat base map, with the history track turned on (only tests can, today)
// and an aircraft's hex address to ask for.
class TrackOnTheMapTest : public testing::Test {
protected:
    explicit TrackOnTheMapTest(double scale = 1.0) : traffic("iPhone4,1", scale) {}

    void SetUp() override {
        traffic.settings.setHistLine(1);
        traffic.screen.mapView()->setBaseMapRenderer(std::make_shared<kxtest::FlatBaseMap>());
        traffic.showRegion({{0.0, 10.0}, {0.6, 0.6}});
        traffic.screen.setCurrentADSHEX("t-track");
    }

    // A data update asks for the aircraft's track; the server answers with `reply`.
    void trackArrives(const std::string& reply) {
        traffic.loadTable({{0.28, 10.25}});  // the aircraft, away from the track
        traffic.answerLatestTrackRequest(reply);
    }

    kxtest::MapTraffic traffic;
};

// An overlay that is not a track.
class Elsewhere final : public platform::Overlay {
public:
    Coordinate coordinate() const override { return {}; }
    MapRect boundingMapRect() const override { return MapRect::world(); }
};

// A track of twelve points across the view, climbing from the ground to 42,500 feet.
std::string climbingTrack() {
    std::string path;
    for (int i = 0; i < 12; ++i) {
        const double lat = -0.2 + 0.035 * i + 0.03 * std::sin(i);
        const double lon = 9.82 + 0.03 * i;
        path += (i ? "," : "") + std::string("[") + std::to_string(lat) + "," +
                std::to_string(lon) + "," + std::to_string(i * 3900) + "]";
    }
    return R"({"path": [)" + path + "]}";
}

TEST_F(TrackOnTheMapTest, EachTrackThatArrivesReplacesTheOverlay) {
    trackArrives(climbingTrack());
    auto& map = *traffic.screen.mapView();
    const auto first = traffic.screen.flightPathLine();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pointCount(), 12u);
    EXPECT_EQ(map.overlays().size(), 1u);
    ASSERT_TRUE(traffic.screen.flightPathLineView());
    EXPECT_EQ(map.viewForOverlay(*first), traffic.screen.flightPathLineView());
    EXPECT_FALSE(traffic.screen.flightPathLineView()->isHidden());

    trackArrives(R"({"path": [[0.1, 10.1, 1000], [0.2, 10.2, 2000]]})");
    ASSERT_NE(traffic.screen.flightPathLine(), first);
    EXPECT_EQ(map.overlays(),
              (std::vector<std::shared_ptr<platform::Overlay>>{traffic.screen.flightPathLine()}));
    EXPECT_EQ(map.viewForOverlay(*traffic.screen.flightPathLine()),
              traffic.screen.flightPathLineView());
    EXPECT_FALSE(map.viewForOverlay(*first));

    // Only track overlays get a track's renderer.
    EXPECT_FALSE(traffic.screen.viewForOverlay(map, std::make_shared<Elsewhere>()));
}

class TrackGoldenTest : public TrackOnTheMapTest, public testing::WithParamInterface<double> {
protected:
    TrackGoldenTest() : TrackOnTheMapTest(GetParam()) {}
};

TEST_P(TrackGoldenTest, AColouredTrack) {
    trackArrives(climbingTrack());
    platform::HeadlessScreen headless(traffic.fixture.window);
    const Image frame = headless.renderToImage();
    // The middle of the map, clear of the toolbar, the banner, the label and the marker.
    const int scale = static_cast<int>(GetParam());
    const int top = 120 * scale, height = 300 * scale;
    std::vector<uint32_t> band(frame.pixels().begin() + top * frame.pixelWidth(),
                               frame.pixels().begin() + (top + height) * frame.pixelWidth());
    const Image middle(frame.pixelWidth(), height, GetParam(), band);
    EXPECT_TRUE(kxtest::matchesGolden(middle, KX_GOLDEN_DIR,
                                      "track_climbing@" + std::to_string(scale) + "x"));
}

INSTANTIATE_TEST_SUITE_P(Scales, TrackGoldenTest, testing::Values(1.0, 2.0));

}  // namespace
