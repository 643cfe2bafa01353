/*
 * Checks the map view alone, with no screen around it: the removal queue, the clamped visible
 * rectangle, the zoom figures and the region bounds. Fixture tests start from a 320 by 480 map
 * centred on 51.5, -0.1, with a delegate whose answer about movement the test sets. A helper puts
 * planes on the map and keeps them in the order they were made, so that a test can tell by index
 * which ones left. Queue tests fill the queue and then step the loop driver, since batches leave
 * as time passes.
 */
#include "map/ksMapView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/device.h"
#include "tests/support/loop_driver.h"
#include "tests/traffic/plane_rows.h"
#include "traffic/QUILPlane.h"

namespace {

using platform::Coordinate;
using platform::CoordinateRegion;

// Answers the map's question about movement as the test says.
class Motion final : public ksMapViewDelegate {
public:
    bool moving = false;
    bool mapIsMoving() const override { return moving; }
};

class KsMapViewTest : public testing::Test {
protected:
    KsMapViewTest() {
        map->setFrame({{0, 0}, {320, 480}});
        map->setRegion({{51.5, -0.1}, {2.0, 2.0}}, false);
        map->setDelegate(motion);
    }

    // A record placed at `at`, on the visible map.
    std::shared_ptr<QUILPlane> planeAt(Coordinate at) {
        auto plane = std::make_shared<QUILPlane>(
            "a" + std::to_string(planes.size()),
            PlaneRow(kxtest::row({.lat = at.latitude, .lon = at.longitude})));
        plane->setUp();
        // The removal tests look for this flag going back to false, which proves something only if
        // it was true first.
        plane->setAddedAsAnnotation(true);
        map->addAnnotation(plane);
        planes.push_back(plane);
        return plane;
    }

    // Declared before the map, so it exists when the map is made and outlives it.
    kxtest::LoopDriver driver;
    std::shared_ptr<ksMapView> map = std::make_shared<ksMapView>();
    std::shared_ptr<Motion> motion = std::make_shared<Motion>();
    // Shares ownership of the planes, so their flags can still be read after the map has let go of
    // them.
    std::vector<std::shared_ptr<QUILPlane>> planes;
};

TEST_F(KsMapViewTest, RemovalQueueTakesTenAtATimeMostRecentFirst) {
    for (int i = 0; i < 25; ++i)
        planeAt({10.0 + i * 0.01, 20.0});  // all far out of sight
    map->queueAnnotationsForRemoval(planes);

    const auto onMap = [&] { return map->annotations().size(); };
    driver.advance(0.1);
    EXPECT_EQ(onMap(), 15u);
    // The first batch comes off the back: planes 24 down to 15 go and 14 stays. The next takes 14
    // to 5, and the last takes the five that remain.
    for (size_t i = 15; i < 25; ++i)
        EXPECT_FALSE(planes[i]->addedAsAnnotation()) << i;
    EXPECT_TRUE(planes[14]->addedAsAnnotation());
    driver.advance(0.1);
    EXPECT_EQ(onMap(), 5u);
    driver.advance(0.1);
    EXPECT_EQ(onMap(), 0u);
    EXPECT_TRUE(map->annotationsQueuedForRemoval().empty());
}

TEST_F(KsMapViewTest, AircraftStillInSightLeaveTheQueueButStayOnTheMap) {
    // Longitudes run from -0.1 to -0.071, well inside the two degrees shown.
    for (int i = 0; i < 30; ++i)
        planeAt({51.5, -0.1 + i * 0.001});
    map->queueAnnotationsForRemoval(planes);
    driver.advance(0.1);  // nothing enters the batch, so one tick empties the queue
    EXPECT_TRUE(map->annotationsQueuedForRemoval().empty());
    EXPECT_EQ(map->annotations().size(), 30u);
    for (const auto& plane : planes)
        EXPECT_TRUE(plane->addedAsAnnotation());
}

TEST_F(KsMapViewTest, NothingLeavesWhileTheMapMoves) {
    planeAt({10, 20});
    map->queueAnnotationsForRemoval(planes);
    motion->moving = true;
    // Time enough for fifty steps of 0.1 s, yet the single plane stays queued.
    driver.advance(5);
    EXPECT_EQ(map->annotationsQueuedForRemoval().size(), 1u);
    motion->moving = false;
    driver.advance(0.1);
    EXPECT_TRUE(map->annotationsQueuedForRemoval().empty());
}

// Being in sight keeps a plane on the map when the queue handles it, but does not hold back this
// direct call.
TEST_F(KsMapViewTest, EveryRemovalMarksTheRecordsOffTheMap) {
    auto plane = planeAt({51.5, -0.1});
    map->removeAnnotation(plane);
    EXPECT_FALSE(plane->addedAsAnnotation());
}

TEST_F(KsMapViewTest, VisibleRectIsClampedNearTheDateLine) {
    // The west edge is 179.9 less half of 0.8, so 179.5. The assertion below confirms it, as the
    // clamp would otherwise not be exercised.
    map->setRegion({{0, 179.9}, {1, 0.8}}, false);  // the north-west corner east of 179
    const platform::MapRect base = map->baseVisibleMapRect();
    ASSERT_GE(platform::coordinateForMapPoint(base.origin).longitude, 179.0);
    const platform::MapRect clamped = map->visibleMapRect();
    EXPECT_EQ(clamped.origin.x, 0.0);
    EXPECT_EQ(clamped.origin.y, base.origin.y);
    EXPECT_EQ(clamped.size, base.size);

    map->setRegion({{0, 10}, {1, 1}}, false);
    EXPECT_EQ(map->visibleMapRect(), map->baseVisibleMapRect());
}

TEST_F(KsMapViewTest, ZoomLevelByScaleAndScreen) {
    struct Case {
        float zoomScale;
        double screenScale;
        unsigned level;
    };
    // The last three scales have no finite logarithm, and converting such a value to an unsigned
    // integer is undefined in C++, so the table pins a level for each.
    const Case cases[] = {
        {1.0f / 64, 1, 14},
        {1.0f / 64, 2, 14},
        {320.0f / 268435456.0f, 1, 0},
        {320.0f / 268435456.0f, 2, 1},  // the inner value is negative and counts as 0
        {0.0f, 1, 0},                   // log of 0: minus infinity
        {NAN, 2, 1},
        {INFINITY, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoomScale << " at scale " << c.screenScale);
        platform::DeviceFacts device = platform::DeviceFacts::ofThisMachine();
        device.screenScale = c.screenScale;
        platform::overrideDevice(device);
        map->setZoomScale(c.zoomScale);
        EXPECT_EQ(map->zoomLevel(), c.level);
    }
    // The override reaches beyond this fixture, so it is lifted for the tests that follow.
    platform::overrideDevice(std::nullopt);
}

TEST_F(KsMapViewTest, ZoomScaleIsPointsPerMapPoint) {
    map->updateZoomScale();
    EXPECT_FLOAT_EQ(map->zoomScale(), static_cast<float>(320.0 / map->visibleMapRect().size.width));
}

// The order is north, south, east, west. With the margin each edge lies a whole span from the
// centre (50 + 2 = 52), without it half a span (51). East may pass 180: 179.5 + 2 stays 181.5 and
// is not wrapped.
TEST(MapBounds, AreTheRegionsEdgesWithOrWithoutTheMargin) {
    const CoordinateRegion region{{50.0, 179.5}, {2.0, 2.0}};
    EXPECT_EQ(ksMapView::boundsOfRegion(region, true),
              (ksMapView::Bounds{52.0, 48.0, 181.5, 177.5}));
    EXPECT_EQ(ksMapView::boundsOfRegion(region, false),
              (ksMapView::Bounds{51.0, 49.0, 180.5, 178.5}));
}

// The map's bounds are those of the region it shows, which fits the region asked for to the
// view's shape: a view shaped like that region at latitude 50 shows nearly that region.
TEST_F(KsMapViewTest, CurrentBoundsAreThoseOfTheRegionShown) {
    // At latitude 50 a degree of longitude is drawn about cos 50 = 0.643 times as long as one of
    // latitude, and 200 / 311 is 0.643 too, so equal spans fill the view.
    map->setFrame({{0, 0}, {200, 311}});
    map->setRegion({{50.0, 179.5}, {2.0, 2.0}}, false);
    const ksMapView::Bounds expected[] = {{52.0, 48.0, 181.5, 177.5}, {51.0, 49.0, 180.5, 178.5}};
    for (const bool withMargin : {true, false}) {
        const ksMapView::Bounds bounds = map->getCurrentMapBounds(withMargin);
        const ksMapView::Bounds& near = expected[withMargin ? 0 : 1];
        ASSERT_EQ(bounds.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(bounds[i], near[i], 0.02) << withMargin << " " << i;
        }
    }
}

// The right edge of the rectangle is at -179.8, past the date line from the centre at 179.5.
// Callers must be ready for a width below zero.
TEST_F(KsMapViewTest, RectAcrossTheDateLineGivesANegativeWidth) {
    map->setRegion({{0, 179.5}, {2, 2}}, false);
    const platform::Point east = map->convertCoordinate({0, -179.8});
    const platform::MapRect rect = map->mapRectForRect({{0, 0}, {east.x, 10}});
    EXPECT_LT(rect.size.width, 0.0);
}

}  // namespace
