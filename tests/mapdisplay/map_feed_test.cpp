/*
 * Checks how aircraft in the data table become markers on the visible map, how markers are thinned
 * out or removed, and what a change of region sets off. The feed tests load aircraft into a
 * `MapTraffic`, move its simulated clock on by one or more feed intervals and then look at the
 * map. Loaded aircraft reach the map only through a feed step, while `showLoose` puts a marker
 * there at once and so sets up what is shown beforehand. An aircraft's `addedAsAnnotation` flag
 * and its presence on the map are read separately, and several tests check that the two agree.
 */
#include <gtest/gtest.h>

#include "map/map_feed_geometry.h"
#include "map/map_feed_limits.h"
#include "map/region_change.h"
#include "platform/ui/application.h"
#include "tests/mapdisplay/map_traffic_fixture.h"
#include "traffic/ksTimeManager.h"

namespace {

using kxtest::lattice;
using kxtest::MapTraffic;
using platform::Coordinate;
using platform::MapRect;

// Stands for the devices with the normal limits, as the next model does for those with the slow
// ones.
constexpr const char* kFastModel = "iPhone4,1";
constexpr const char* kSlowModel = "iPod4,1";

// The grid cell in row `row`, column `column` of the visible rect.
MapRect cell(const MapTraffic& traffic, int row, int column) {
    // Divides in map units, not degrees, and counts rows from the north. The rect is read anew on
    // each call, so the cell follows the region shown at that moment.
    const MapRect v = traffic.screen.mapView()->visibleMapRect();
    const platform::MapSize size{v.size.width / 3, v.size.height / 3};
    return {{v.origin.x + column * size.width, v.origin.y + row * size.height}, size};
}

// Goes by the flag on the given aircraft, not by what the map holds, so loose markers that are not
// in `planes` stay out of the count.
size_t fedCount(const std::vector<std::shared_ptr<QUILPlane>>& planes) {
    return static_cast<size_t>(std::ranges::count_if(
        planes, [](const auto& plane) { return plane->addedAsAnnotation(); }));
}

TEST(MapFeedLimits, NormalAndSlowDevices) {
    const auto& normal = MapFeedLimits::forDevice(false);
    const auto& slow = MapFeedLimits::forDevice(true);
    EXPECT_DOUBLE_EQ(normal.feedInterval, 0.1);
    EXPECT_DOUBLE_EQ(slow.feedInterval, 0.25);
    EXPECT_EQ(normal.maximum, 300u);
    EXPECT_EQ(slow.maximum, 150u);
    // One cell's share of the maximum in a grid of nine, rounded down: 300 / 9 gives 33 and 150 /
    // 9 gives 16.
    EXPECT_EQ(normal.perCellMaximum, 33u);
    EXPECT_EQ(slow.perCellMaximum, 16u);
    EXPECT_EQ(normal.perCellBatch, 10u);
    EXPECT_EQ(slow.perCellBatch, 5u);
    EXPECT_EQ(normal.moveInViewBelow, 500u);
    EXPECT_EQ(slow.moveInViewBelow, 300u);
}

// Everything in view fits under the maximum: one step shows it all, overlapping or not.
TEST(MapFeed, WhenEverythingInViewFitsOneStepShowsItAll) {
    // The counts are exactly each model's maximum, so the boundary itself has to count as fitting.
    for (const auto& [model, count] : {std::pair{kFastModel, 300}, std::pair{kSlowModel, 150}}) {
        SCOPED_TRACE(model);
        MapTraffic traffic(model);
        // A 0.001-degree lattice: every marker overlaps its neighbours.
        const auto planes = traffic.loadTable(lattice({0.1, 10.0}, 10, count / 10, {0.001, 0.001}));
        // Compares pointers, not text. This works because the table above holds a copy of
        // `kSlowModel` itself.
        traffic.fixture.driver.advance(MapFeedLimits::forDevice(model == kSlowModel).feedInterval);
        EXPECT_EQ(fedCount(planes), planes.size());
        EXPECT_EQ(traffic.screen.mapView()->annotations().size(), planes.size());
    }
}

// A 30 x 30 lattice over the whole view, far enough apart that no two markers overlap.
std::vector<Coordinate> spreadOverTheView() {
    // 900 aircraft, three times the larger maximum, from 1.45 down to -1.45 in latitude and from
    // 9.02 to about 10.98 in longitude.
    return lattice({1.45, 9.02}, 30, 30, {0.1, 0.0676});
}

TEST(MapFeed, MoreThanFitAreFedABatchPerCell) {
    struct Case {
        const char* model;
        size_t perStep;
    };
    // A first step gives each of the nine cells a full batch: 9 * 10 = 90, or 9 * 5 = 45 on the
    // slow model.
    for (const auto& c : {Case{kFastModel, 90}, Case{kSlowModel, 45}}) {
        SCOPED_TRACE(c.model);
        MapTraffic traffic(c.model);
        const auto planes = traffic.loadTable(spreadOverTheView());
        const auto& limits = MapFeedLimits::forDevice(c.model == kSlowModel);
        traffic.fixture.driver.advance(limits.feedInterval);
        EXPECT_EQ(fedCount(planes), c.perStep);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(traffic.shownIn(cell(traffic, row, column)), limits.perCellBatch);
        }
        // Step by step the view fills up to the maximum and no further.
        traffic.fixture.driver.advance(20 * limits.feedInterval);
        const MapRect view = traffic.screen.mapView()->visibleMapRect();
        // Rounding down loses less than one marker per cell, so nine full cells hold 9 * 33 = 297
        // of 300, or 9 * 16 = 144 of 150.
        EXPECT_GE(traffic.shownIn(view), limits.maximum - 9);
        // A step that begins just below the maximum may still give every cell a batch, which caps
        // the overshoot at 90 markers, or 45 on the slow model.
        EXPECT_LE(traffic.shownIn(view), limits.maximum + 9 * limits.perCellBatch);
        const size_t full = traffic.shownIn(view);
        // One more step must change nothing, which shows that the feed has settled and was not
        // merely caught between two steps.
        traffic.fixture.driver.advance(limits.feedInterval);
        EXPECT_EQ(traffic.shownIn(view), full);
    }
}

TEST(MapFeed, ACellAlreadyFullGetsNothingAndOneAtTheLimitGetsOne) {
    struct Case {
        size_t shownBefore;
        size_t addedToCell;
    };
    // The limit is 33 per cell. With 20 shown there is room for 13, so the batch of 10 is the
    // bound; with 32 there is room for one. A cell at exactly 33 still gets one, and only 34 shuts
    // it.
    for (const auto& c : {Case{34, 0}, Case{33, 1}, Case{32, 1}, Case{20, 10}}) {
        SCOPED_TRACE(c.shownBefore);
        MapTraffic traffic;
        const auto planes = traffic.loadTable(spreadOverTheView());
        // Stacked on one spot of the north-west cell that no lattice aircraft overlaps.
        for (size_t i = 0; i < c.shownBefore; ++i)
            traffic.showLoose({1.0, 9.32});
        traffic.fixture.driver.advance(0.1);
        EXPECT_EQ(traffic.shownIn(cell(traffic, 0, 0)), c.shownBefore + c.addedToCell);
        // The other eight cells are empty beforehand and take 10 each, hence the 80.
        EXPECT_EQ(fedCount(planes), 80 + c.addedToCell);
    }
}

TEST(MapFeed, NothingIsFedWithTheMaximumInView) {
    // The last count that stops the feed and the first that lets it go on.
    for (const size_t shown : {300u, 299u}) {
        MapTraffic traffic;
        const auto planes = traffic.loadTable(spreadOverTheView());
        // All are stacked on one spot in the south-east, so at 299 that cell is far over its own
        // limit and whatever is fed goes to other cells.
        for (size_t i = 0; i < shown; ++i)
            traffic.showLoose({-1.4, 10.95});
        traffic.fixture.driver.advance(0.1);
        EXPECT_EQ(fedCount(planes) == 0, shown == 300) << shown;
    }
}

TEST(MapFeed, AMarkerShownBlocksAnOverlappingAircraftButThoseFedTogetherMayOverlap) {
    MapTraffic traffic;
    // The north-west cell holds three aircraft: one under a marker shown already and two on top
    // of each other; 400 more fill the bottom row of cells so that not everything fits.
    std::vector<Coordinate> points{{1.0, 9.3}, {0.9, 9.5}, {0.9, 9.501}};
    // Ten rows of 40 bring the total to 403, above the maximum of 300, so the feed cannot take its
    // show-everything path, where overlap is ignored.
    for (const auto& p : lattice({-0.55, 9.02}, 10, 40, {0.1, 0.05}))
        points.push_back(p);
    const auto planes = traffic.loadTable(points);
    traffic.showLoose({1.0, 9.301});

    // Ten feed steps, so the aircraft under the marker is passed over again and again, not just in
    // the first step.
    traffic.fixture.driver.advance(1.0);
    EXPECT_FALSE(planes[0]->addedAsAnnotation());
    EXPECT_TRUE(planes[1]->addedAsAnnotation());
    EXPECT_TRUE(planes[2]->addedAsAnnotation());
    // Makes sure that the two really overlap; without this the checks above would prove nothing
    // about aircraft fed together.
    EXPECT_FALSE(traffic.screen.annotationsOverAnnotation(*planes[2]).empty());
}

// A marker fed while the move setting is 1 starts at its dead-reckoned position; any other value
// leaves it at the report position. The aircraft is reported at 0.3 N, 10.3 E, heading east at
// 450 knots, 0.1 s before the feed step, on a local clock 20 s behind the server's.
TEST(MapFeed, FedMarkersStartDeadReckonedOnlyWhenTheMoveSettingIsOne) {
    const Coordinate reported{0.3, 10.3};
    // 450 knots is about 231.5 m/s, so 25.1 s covers some 5.8 km, or about 0.052 degrees of
    // longitude this close to the equator.
    const Coordinate deadReckoned{0.299999594014, 10.352185375317};  // 25.1 s of flight
    // The time manager is shared by the whole process, so its offset outlives the `MapTraffic` of
    // each pass.
    auto& clockOffset = ksTimeManager::sharedInstance();
    const auto savedOffset = clockOffset.globalOffset();
    clockOffset.setGlobalOffset(-20);
    // The value 2 is there to show that the setting is compared with 1 and not just tested for
    // being non-zero.
    for (const auto& [moveShips, expected] :
         {std::pair{0, reported}, std::pair{1, deadReckoned}, std::pair{2, reported}}) {
        SCOPED_TRACE(moveShips);
        MapTraffic traffic;
        traffic.settings.setMoveShips(moveShips);
        const auto planes = traffic.loadTable({reported});
        traffic.fixture.driver.advance(0.1);
        ASSERT_TRUE(traffic.onVisibleMap(planes[0]));
        EXPECT_NEAR(planes[0]->coordinate().latitude, expected.latitude, 1e-9);
        EXPECT_NEAR(planes[0]->coordinate().longitude, expected.longitude, 1e-9);
    }
    clockOffset.setGlobalOffset(savedOffset);
}

// Covered by a screen shown over it, the map screen loses its view at a memory warning while its
// timers and the data updates go on; shown again, it loads a new visible map and feeds the
// aircraft onto it.
TEST(MapFeed, AnUnloadedScreenFeedsNothingAndItsReloadShowsTheAircraftAgain) {
    MapTraffic traffic;
    auto& screen = traffic.screen;
    auto& driver = traffic.fixture.driver;
    const auto planes = traffic.loadTable({{0.5, 10.5}, {-0.5, 9.5}});
    driver.advance(0.1);
    ASSERT_TRUE(traffic.onVisibleMap(planes[0]) && traffic.onVisibleMap(planes[1]));
    planes[0]->addUpdate();  // as the selected aircraft is
    auto& center = platform::NotificationCenter::defaultCenter();
    // Taken while the screen still has its view, so that the drop by one after the unload can be
    // measured whoever else is observing.
    const size_t titleObservers = center.observerCount(kDataUpdateNotification);

    screen.presentViewController(std::make_shared<platform::ViewController>(), false);
    driver.runUntilIdle();
    // Only a screen that is covered gives up its view here, which is why another one is presented
    // first and the run loop drained.
    platform::Application::sharedApplication().simulateMemoryWarning();
    ASSERT_FALSE(screen.isViewLoaded());
    EXPECT_EQ(center.observerCount(kDataUpdateNotification), titleObservers - 1);
    driver.advance(1.0);
    // A data update with no view loaded: it must neither fail nor mark the aircraft as shown.
    traffic.loadTable({{0.5, 10.5}, {-0.5, 9.5}});
    driver.advance(1.0);
    // The flag has to go with the old map, since no visible map holds these aircraft any more.
    for (const auto& plane : planes)
        EXPECT_FALSE(plane->addedAsAnnotation()) << plane->adsHex();

    screen.dismissViewController(false);
    driver.runUntilIdle();
    ASSERT_TRUE(screen.isViewLoaded());
    // The reload made a new map, so the region is set again to bring both aircraft into view
    // before the feed step.
    traffic.showRegion(MapTraffic::kRegion);
    driver.advance(0.1);
    for (const auto& plane : planes) {
        EXPECT_TRUE(traffic.onVisibleMap(plane)) << plane->adsHex();
        EXPECT_TRUE(plane->addedAsAnnotation()) << plane->adsHex();
    }
}

TEST(MapFeed, NothingIsFedWhileTheMapMoves) {
    MapTraffic traffic;
    const auto planes = traffic.loadTable({{0.5, 10.5}});
    auto& map = *traffic.screen.mapView();
    // Calls the screen's handler directly, without moving the map, so the pause in feeding comes
    // from this call alone and lasts until the matching `regionDidChange`.
    traffic.screen.regionWillChange(map, false);
    traffic.fixture.driver.advance(1.0);
    EXPECT_FALSE(planes[0]->addedAsAnnotation());
    traffic.screen.regionDidChange(map, false);
    traffic.fixture.driver.advance(0.1);
    EXPECT_TRUE(planes[0]->addedAsAnnotation());
}

// Pairs of overlapping markers over a crowded view, one of them selected.
TEST(MapCull, ThinsOverlappingMarkersOnlyFarOut) {
    struct Case {
        double span;
        unsigned zoomLevel;
        bool culls;
    };
    for (const auto& c : {Case{2.0, 7, true}, Case{1.0, 8, false}}) {
        SCOPED_TRACE(c.zoomLevel);
        MapTraffic traffic;
        traffic.showRegion({MapTraffic::kRegion.center, {c.span, c.span}});
        ASSERT_EQ(traffic.screen.mapView()->zoomLevel(), c.zoomLevel);
        // No feed step runs in this test, so these 1600 aircraft are only the crowd in the table;
        // the markers on the map are the loose ones below.
        traffic.loadTable(lattice({1.45, 9.02}, 40, 40, {0.074, 0.05}));
        std::vector<std::shared_ptr<QUILPlane>> shown;
        // Five pairs 0.1 degrees apart, with 0.001 degrees between the two of a pair, so that a
        // marker overlaps its partner.
        for (int i = 0; i < 5; ++i) {
            shown.push_back(traffic.showLoose({0.2, 9.8 + 0.1 * i}));
            shown.push_back(traffic.showLoose({0.2, 9.801 + 0.1 * i}));
        }
        // The selected marker is kept out of `shown`, while its overlapping neighbour goes in,
        // making 11 entries with the five pairs.
        const auto selected = traffic.showLoose({-0.2, 10.0});
        shown.push_back(traffic.showLoose({-0.2, 10.001}));
        traffic.screen.setSelectedPlane(selected);

        traffic.screen.cullPlanesInMapRect(traffic.screen.mapView()->visibleMapRect());

        EXPECT_TRUE(traffic.onVisibleMap(selected));
        size_t remaining = 0;
        for (const auto& plane : shown) {
            remaining += traffic.onVisibleMap(plane);
            EXPECT_EQ(plane->addedAsAnnotation(), traffic.onVisibleMap(plane));
            if (!traffic.onVisibleMap(plane)) continue;
            for (const auto& over : traffic.screen.annotationsOverAnnotation(*plane)) {
                // Overlap with the selected marker is allowed, as that one is never removed and
                // its neighbour may stay.
                if (over != plane && over != selected) {
                    EXPECT_FALSE(c.culls) << plane->adsHex();
                }
            }
        }
        if (c.culls) {
            // One marker of each pair must survive, which makes 5; the neighbour of the selected
            // one may stay or go, which makes 6 at most.
            EXPECT_GE(remaining, 5u);
            EXPECT_LE(remaining, 6u);
        } else {
            EXPECT_EQ(remaining, shown.size());
        }
    }
}

TEST(MapCull, LeavesAViewWithoutACrowdAlone) {
    MapTraffic traffic;
    traffic.loadTable(
        lattice({1.45, 9.02}, 10, 30, {0.1, 0.0676}));  // 300: not more than the maximum
    const auto a = traffic.showLoose({0.2, 9.8});
    const auto b = traffic.showLoose({0.2, 9.801});
    traffic.screen.cullPlanesInMapRect(traffic.screen.mapView()->visibleMapRect());
    EXPECT_TRUE(traffic.onVisibleMap(a));
    EXPECT_TRUE(traffic.onVisibleMap(b));
}

TEST(RegionChange, BoundsAreStoredAndDataAskedForOnlyWhenTheCentreLeavesThem) {
    using Bounds = ksLiveDataManager::Bounds;
    // `stored` may be empty only where `storesNew` is true, because the expected value otherwise
    // comes from dereferencing it. Bounds run north, south, east, west.
    struct Case {
        const char* name;
        std::optional<Bounds> stored;
        bool storesNew;
        size_t requests;
    };
    // The view moves its centre to (0, 12).
    const Case cases[] = {
        {"none stored", std::nullopt, true, 0},
        {"too short to use", Bounds{5.0, -5.0}, true, 0},
        {"centre still inside", Bounds{5.0, -5.0, 15.0, 5.0}, false, 0},
        {"centre has left", Bounds{5.0, -5.0, 11.0, 5.0}, true, 1},
        {"box across the meridian, not wrapped", Bounds{5.0, -5.0, -170.0, 170.0}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapTraffic traffic;
        traffic.liveData.setMainBoundsArray(c.stored);
        // Counted before the move, so that only requests caused by it enter the difference.
        const size_t requestsWere = traffic.planeRequests();
        traffic.screen.mapView()->setCenterCoordinate({0.0, 12.0}, false);
        traffic.fixture.driver.runUntilIdle();
        const auto expected =
            c.storesNew ? traffic.screen.mapView()->getCurrentMapBounds(true) : *c.stored;
        EXPECT_EQ(traffic.liveData.mainBoundsArray(), expected);
        EXPECT_EQ(traffic.planeRequests() - requestsWere, c.requests);
    }
}

TEST(RegionChange, BoundsTestUsesTheNumbersAsTheyStand) {
    EXPECT_FALSE(hasUsableBounds(std::nullopt));
    EXPECT_FALSE(hasUsableBounds(ksLiveDataManager::Bounds{1, 2, 3}));
    EXPECT_TRUE(hasUsableBounds(ksLiveDataManager::Bounds{1, 2, 3, 4}));
    // Holds 179.5 but not -179.5, although the latter is the same meridian as 180.5 and would lie
    // inside if longitudes were wrapped.
    const ksLiveDataManager::Bounds acrossDateLine{52.0, 48.0, 181.5, 177.5};
    EXPECT_FALSE(isOutsideBounds({50.0, 179.5}, acrossDateLine));
    EXPECT_TRUE(isOutsideBounds({50.0, -179.5}, acrossDateLine));  // no wrapping
    EXPECT_TRUE(isOutsideBounds({52.5, 179.5}, acrossDateLine));
}

TEST(RegionChange, OffScreenMarkersAreQueuedButNeverTheSelectedAircraft) {
    MapTraffic traffic;
    const auto inView = traffic.showLoose({0.5, 10.5});
    const auto away = traffic.showLoose({30.0, 40.0});
    const auto selected = traffic.showLoose({-30.0, 40.0});
    traffic.screen.setSelectedPlane(selected);
    // A shift of 0.1 degrees is enough to set off the region change, and it keeps the first marker
    // in view.
    traffic.screen.mapView()->setCenterCoordinate({0.1, 10.1}, false);
    traffic.fixture.driver.runUntilIdle();
    // At this point the marker is only queued; it leaves the map at the queue's next tick, checked
    // below.
    EXPECT_EQ(traffic.screen.mapView()->annotationsQueuedForRemoval(),
              (std::vector<std::shared_ptr<QUILPlane>>{away}));

    traffic.fixture.driver.advance(0.1);  // the removal queue's tick
    EXPECT_FALSE(traffic.onVisibleMap(away));
    EXPECT_TRUE(traffic.onVisibleMap(selected));
    EXPECT_TRUE(traffic.onVisibleMap(inView));
}

// Markers in view whose records have newer positions than their markers show.
TEST(RegionChange, MarkersInViewMoveOnlyBelowTheLimit) {
    struct Case {
        const char* model;
        size_t inView;
        bool moves;
    };
    // One marker below each model's limit, and then exactly at it, where moving stops.
    const Case cases[] = {{kFastModel, 499, true},
                          {kFastModel, 500, false},
                          {kSlowModel, 299, true},
                          {kSlowModel, 300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.inView);
        MapTraffic traffic(c.model);
        std::vector<std::shared_ptr<QUILPlane>> planes;
        for (const auto& p : lattice({1.0, 9.5}, 1, static_cast<int>(c.inView), {0.0, 0.001})) {
            auto plane = traffic.showLoose(p);
            // The new report lies 0.1 degrees south of the marker, so record and marker differ
            // until something moves the marker.
            plane->setReport(PlaneRow(kxtest::row({.lat = p.latitude - 0.1, .lon = p.longitude})));
            plane->updateThreadedCoord();
            planes.push_back(plane);
        }
        traffic.screen.mapView()->setCenterCoordinate({0.05, 10.0}, false);
        traffic.fixture.driver.runUntilIdle();
        // First and last marker stand for the whole row: either all follow their records or none
        // does.
        EXPECT_EQ(planes.front()->coordinate() == planes.front()->actualCoord(), c.moves);
        EXPECT_EQ(planes.back()->coordinate() == planes.back()->actualCoord(), c.moves);
    }
}

}  // namespace
