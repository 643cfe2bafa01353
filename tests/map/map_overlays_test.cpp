/*
 * Checks how a map view shows overlays: which of them get a view, where their tiles are drawn, and
 * how they stack with the base map, the annotation views and the user location. The fixture
 * installs a delegate that makes a counting view for each patch, so a test adds a patch, lets the
 * tiles settle, then probes rendered pixels or reads the counters. One test stands apart and
 * checks the road width formula with no map at all.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/graphics/path.h"
#include "platform/map/map_region.h"
#include "platform/map/overlay.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/map/map_fixture.h"
#include "tests/map/pin.h"

namespace platform {
namespace {

using kxtest::colorAt;
using kxtest::FlatBaseMap;

constexpr Color kPatchColor = Color::rgba(0.9, 0.5, 0.1);
constexpr Color kLineColor = Color::rgba(0.1, 0.1, 0.9);

// An overlay over one map rect.
class Patch final : public Overlay {
public:
    explicit Patch(MapRect rect) : rect_(rect) {}
    Coordinate coordinate() const override {
        // The middle is taken in map points, so for a patch made from a region it can lie slightly
        // poleward of the region's centre.
        return coordinateForMapPoint({rect_.midX(), rect_.midY()});
    }
    MapRect boundingMapRect() const override { return rect_; }

private:
    MapRect rect_;
};

// Fills its patch, and counts what it was asked, from whichever tile thread; can decline to
// draw, and can stroke a road-wide line across the patch's middle instead.
class PatchView final : public OverlayView {
public:
    using OverlayView::OverlayView;

    bool canDrawMapRect(const MapRect&, double) const override {
        ++asked;
        return drawable;
    }
    void drawMapRect(const MapRect&, double zoomScale, DrawingContext& context) const override {
        ++draws;
        // The rect passed in is ignored: each call draws the whole patch, wherever the tile lies
        // on it.
        const MapRect patch = overlay()->boundingMapRect();
        // Only the origin is converted. Sizes are used as they are, because one drawing unit is
        // one map point.
        const Point corner = pointForMapPoint(patch.origin);
        if (road) {
            Path line;
            line.moveTo({corner.x, corner.y + patch.size.height / 2});
            line.lineTo({corner.x + patch.size.width, corner.y + patch.size.height / 2});
            context.setStrokeColor(kLineColor);
            // The line width is in map points too, so a smaller zoom scale needs a larger number
            // for the same width on screen.
            context.setLineWidth(roadWidthAtZoomScale(zoomScale));
            context.strokePath(line);
            return;
        }
        context.setFillColor(kPatchColor);
        context.fillRect({corner, {patch.size.width, patch.size.height}});
    }

    // Plain flags, unlike the counters below: a test sets them straight after adding the overlay
    // and before it settles.
    bool drawable = true;
    bool road = false;
    // Raised inside const methods that run on tile threads, hence both mutable and atomic.
    mutable std::atomic<int> asked = 0;
    mutable std::atomic<int> draws = 0;
};

// Gives patches their views, and nothing else one.
class OverlayMaker final : public MapViewDelegate {
public:
    std::shared_ptr<OverlayView> viewForOverlay(MapView&,
                                                const std::shared_ptr<Overlay>& overlay) override {
        // Counted before the type check, so an overlay that ends up without a view counts as well.
        ++asked;
        if (!std::dynamic_pointer_cast<Patch>(overlay)) return nullptr;
        return std::make_shared<PatchView>(overlay);
    }
    int asked = 0;
};

// A patch of 4 by 4 degrees around a coordinate.
std::shared_ptr<Patch> patchAround(Coordinate center) {
    // Around {-30, -20} this covers latitudes -32 to -28 and longitudes -22 to -18; the probes in
    // the tests rely on these edges.
    return std::make_shared<Patch>(mapRectForCoordinateRegion({center, {4.0, 4.0}}));
}

class MapOverlaysTest : public kxtest::MapInWindowTest {
protected:
    void SetUp() override {
        MapInWindowTest::SetUp();
        map->setDelegate(maker);
    }

    // Adds an overlay and returns the view the delegate made for it, or null if that is not a
    // PatchView. The overlay is dereferenced, so it must not be null.
    std::shared_ptr<PatchView> add(const std::shared_ptr<Overlay>& overlay) {
        map->addOverlay(overlay);
        return std::dynamic_pointer_cast<PatchView>(map->viewForOverlay(*overlay));
    }
    Color colourAt(Coordinate coordinate) {
        const Point at = map->convertCoordinate(coordinate);
        return screen.renderToImage().colorAt(static_cast<int>(at.x), static_cast<int>(at.y));
    }
    // Renders a new frame on each call, so a change made between two calls is seen by the second.
    testing::AssertionResult shows(Coordinate coordinate, Color expected) {
        return colorAt(screen.renderToImage(), map->convertCoordinate(coordinate), expected);
    }

    std::shared_ptr<OverlayMaker> maker = std::make_shared<OverlayMaker>();
};

TEST(RoadWidthTest, KeepsARoadsWidthOnScreen) {
    struct Case {
        double level;  // log2(zoom scale) + 20
        double screenPoints;
    };
    for (const Case c : {Case{20, 8}, Case{16, 6}, Case{10, 3}, Case{6, 1}, Case{2, 1}, Case{24, 8},
                         Case{-8, 1}}) {
        const double zoomScale = std::pow(2.0, c.level - 20.0);
        // The function returns map points; multiplying by the scale turns them back into screen
        // points. Level 16 is a scale of 1/16, so 6 points on screen are 96 map points. Below
        // level 6 the width stays at 1 point, and above level 20 at 8.
        EXPECT_DOUBLE_EQ(roadWidthAtZoomScale(zoomScale) * zoomScale, c.screenPoints) << c.level;
    }
    // A scale that is not a positive finite number gives no width, rather than an infinite or NaN
    // one that would reach the stroke.
    for (const double nonsense : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(roadWidthAtZoomScale(nonsense), 0.0) << nonsense;
    }
}

TEST_F(MapOverlaysTest, AnOverlayIsDrawnInMapSpaceOverTheBaseMap) {
    const auto view = add(patchAround({-30, -20}));
    ASSERT_TRUE(view);
    settle();
    EXPECT_TRUE(shows({-30, -20}, kPatchColor));
    // The patch's north edge is at -28 and its west edge at -22: this probe lies a tenth of a
    // degree inside both, the next one two tenths outside.
    EXPECT_TRUE(shows({-28.1, -21.9}, kPatchColor)) << "inside its north-west corner";
    EXPECT_TRUE(shows({-27.8, -22.2}, FlatBaseMap::kColor)) << "outside it";
    EXPECT_TRUE(shows({-34, -25}, FlatBaseMap::kColor));
    EXPECT_GT(view->draws.load(), 0);
}

TEST_F(MapOverlaysTest, TheDelegateIsAskedOnceAsEachOverlayIsAdded) {
    const auto first = patchAround({-30, -20});
    const auto second = patchAround({-25, -15});
    map->addOverlay(first);
    // Adding the same overlay again, or null, neither asks the delegate nor lengthens the list.
    map->addOverlay(first);
    map->addOverlay(nullptr);
    map->addOverlay(second);
    EXPECT_EQ(maker->asked, 2);
    EXPECT_EQ(map->overlays(), (std::vector<std::shared_ptr<Overlay>>{first, second}));
    ASSERT_TRUE(map->viewForOverlay(*first));
    EXPECT_EQ(map->viewForOverlay(*first)->overlay(), first);
    EXPECT_NE(map->viewForOverlay(*first), map->viewForOverlay(*second));
}

// Covers the whole world, and has no view of its own.
class Everywhere final : public Overlay {
public:
    Coordinate coordinate() const override { return {}; }
    MapRect boundingMapRect() const override { return MapRect::world(); }
};

TEST_F(MapOverlaysTest, NothingIsDrawnWithoutAViewOrWhenTheViewDeclines) {
    // It covers the place probed below, so anything drawn for it would show there.
    const auto unseen = std::make_shared<Everywhere>();
    map->addOverlay(unseen);
    EXPECT_FALSE(map->viewForOverlay(*unseen));
    const auto declining = add(patchAround({-30, -20}));
    declining->drawable = false;
    map->setRegion({{-30, -20}, {10, 10}}, false);  // new tiles, asked anew
    settle();
    EXPECT_TRUE(shows({-30, -20}, FlatBaseMap::kColor));
    // Shows that tiles did reach the view and were turned down, not that the patch was merely out
    // of sight.
    EXPECT_GT(declining->asked.load(), 0);
    EXPECT_EQ(declining->draws.load(), 0);
}

TEST_F(MapOverlaysTest, AHiddenViewsTilesStayButAreNotShown) {
    const auto view = add(patchAround({-30, -20}));
    settle();
    // Read after settling, when no tile is still being drawn, so that a later rise could only come
    // from drawing again.
    const int draws = view->draws;
    view->setHidden(true);
    EXPECT_TRUE(shows({-30, -20}, FlatBaseMap::kColor));
    view->setHidden(false);
    EXPECT_TRUE(shows({-30, -20}, kPatchColor));
    EXPECT_EQ(view->draws.load(), draws) << "shown again from the cache";
}

TEST_F(MapOverlaysTest, ARemovedOverlayLeavesWithItsTiles) {
    const auto patch = patchAround({-30, -20});
    add(patch);
    settle();
    // Counts base map and overlay tiles together; only the patch's share should go, hence the
    // check for fewer and not for none.
    const size_t held = map->tileStatistics().tilesHeld;
    map->removeOverlay(patch);
    EXPECT_TRUE(shows({-30, -20}, FlatBaseMap::kColor));
    EXPECT_TRUE(map->overlays().empty());
    EXPECT_FALSE(map->viewForOverlay(*patch));
    EXPECT_LT(map->tileStatistics().tilesHeld, held);
}

TEST_F(MapOverlaysTest, OverlaysLieUnderTheAnnotationViewsAndTheUserLocation) {
    add(patchAround({-30, -20}));
    map->addAnnotation(std::make_shared<kxtest::Pin>(Coordinate{-30, -20}));
    map->userLocation()->setCoordinate({-29, -19});
    map->setShowsUserLocation(true);
    // All three probes lie inside the patch, so each colour shows what is on top there. Nothing
    // has settled yet: the screenshot itself has to wait for the patch's tiles.
    EXPECT_TRUE(shows({-30, -20}, MapView::kAnnotationDotColor));
    EXPECT_TRUE(shows({-29, -19}, MapView::kUserLocationColor));
    EXPECT_TRUE(shows({-31, -21}, kPatchColor));
}

TEST_F(MapOverlaysTest, AnOverlayShowsInTheCopyOfTheWorldInView) {
    // Just west of the 180th meridian; the view is centred just east of it.
    add(patchAround({0, 178}));
    // The view spans 10 degrees around -178, from 177 east to 173 west. The patch, from 176 to
    // 180, must be drawn one world width away to appear at its left.
    map->setRegion({{0, -178}, {10, 10}}, false);
    settle();
    EXPECT_TRUE(shows({0, 178}, kPatchColor));
    EXPECT_TRUE(shows({0, -179}, FlatBaseMap::kColor));
}

TEST_F(MapOverlaysTest, TheViewDrawsInMapPointsScaledByTheZoom) {
    const auto view = add(patchAround({-30, -20}));
    view->road = true;
    map->setRegion({{-30, -20}, {1, 1}}, false);  // zoom level 8
    settle();
    const Image frame = screen.renderToImage();
    const Point middle = map->convertCoordinate({-30, -20});
    const auto ink = kxtest::inkBounds(
        [&] {
            // The column through the middle, alone.
            std::vector<uint32_t> column;
            // The road runs through the middle of the patch in map points, which is not exactly at
            // latitude -30, so the full column is searched instead of one pixel.
            for (int y = 0; y < frame.pixelHeight(); ++y)
                column.push_back(frame.pixel(static_cast<int>(middle.x), y));
            return Image(1, frame.pixelHeight(), 1.0, column);
        }(),
        FlatBaseMap::kColor);
    ASSERT_TRUE(ink);
    // Screen points per map point, worked out from what the map shows and not from the region
    // asked for.
    const double zoomScale = map->bounds().width() / map->baseVisibleMapRect().size.width;
    const double expected = roadWidthAtZoomScale(zoomScale) * zoomScale;
    // One pixel of slack, since an edge of the stroke that falls between two rows can colour an
    // extra one.
    EXPECT_NEAR(ink->height(), expected, 1.0);
    EXPECT_GT(expected, 1.5) << "wider than the narrowest road, so the zoom was applied";
}

}  // namespace
}  // namespace platform
