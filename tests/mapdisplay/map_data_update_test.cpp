#include <gtest/gtest.h>

#include "map/map_notifications.h"
#include "platform/foundation/notification_center.h"
#include "tests/mapdisplay/held_queue.h"
#include "tests/mapdisplay/map_traffic_fixture.h"
#include "traffic/ksTimeManager.h"
#include "traffic/traffic_notifications.h"

namespace {

using kxtest::MapTraffic;
using platform::Coordinate;

constexpr Coordinate kInView{0.5, 10.5};
constexpr Coordinate kAlsoInView{-0.5, 9.5};
constexpr Coordinate kOutOfView{20.0, 40.0};

TEST(MapDataUpdate, NewAircraftReachTheBackingMapAndTheCountBeforeTheVisibleMap) {
    MapTraffic traffic;
    const auto planes = traffic.loadTable({kInView, kAlsoInView, kOutOfView});
    for (const auto& plane : planes) {
        EXPECT_TRUE(traffic.onBackingMap(plane));
        EXPECT_FALSE(traffic.onVisibleMap(plane));
    }
    EXPECT_EQ(traffic.screen.countLabel()->text(), "2 of 3 visible");
    EXPECT_EQ(traffic.screen.visiblePlaneCount(), 2);

    traffic.fixture.driver.advance(0.1);  // one feed step
    EXPECT_TRUE(traffic.onVisibleMap(planes[0]));
    EXPECT_TRUE(traffic.onVisibleMap(planes[1]));
    EXPECT_FALSE(traffic.onVisibleMap(planes[2]));
}

TEST(MapDataUpdate, AircraftThatLeaveTheTableLeaveBothMapsInOneUpdate) {
    MapTraffic traffic;
    const auto planes = traffic.loadTable({kInView, kAlsoInView});
    traffic.fixture.driver.advance(0.1);
    traffic.screen.mapView()->setShowsUserLocation(true);
    traffic.screen.mapView()->userLocation()->setCoordinate({0.1, 10.1});
    ASSERT_TRUE(planes[1]->addedAsAnnotation());

    traffic.loadTable({kInView});
    EXPECT_TRUE(traffic.onBackingMap(planes[0]));
    EXPECT_TRUE(traffic.onVisibleMap(planes[0]));
    EXPECT_FALSE(traffic.onBackingMap(planes[1]));
    EXPECT_FALSE(traffic.onVisibleMap(planes[1]));
    EXPECT_FALSE(planes[1]->addedAsAnnotation());
    EXPECT_EQ(std::ranges::count(traffic.screen.mapView()->annotations(),
                                 traffic.screen.mapView()->userLocation()),
              1);
    EXPECT_EQ(traffic.screen.countLabel()->text(), "1 of 1 visible");
}

// Runs the main queue and the held background work until neither has anything left.
void settle(MapTraffic& traffic, kxtest::HeldQueue& held) {
    traffic.fixture.driver.runUntilIdle();
    while (held.size() > 0) {
        held.runAll();
        traffic.fixture.driver.runUntilIdle();
    }
}

// Two updates begun before either is applied: the later table is what the maps end up with,
// whichever difference step finishes first. Finishing last, the older update is dropped;
// finishing first, it is applied, and the newer one compares the backing map as it then stands.
TEST(MapDataUpdate, OverlappingUpdatesLeaveTheLaterTableOnTheMapsInEitherOrder) {
    for (const bool newerFinishesFirst : {true, false}) {
        SCOPED_TRACE(newerFinishesFirst ? "newer first" : "older first");
        MapTraffic traffic;
        auto& screen = traffic.screen;
        const auto held = std::make_shared<kxtest::HeldQueue>();
        screen.setBackgroundQueue(held);
        const auto first = traffic.parseTable({kInView, kAlsoInView});
        settle(traffic, *held);
        traffic.fixture.driver.advance(0.1);
        ASSERT_TRUE(traffic.onVisibleMap(first[1]));

        const auto grown = traffic.parseTable({kInView, kAlsoInView, kOutOfView});
        traffic.fixture.driver.runUntilIdle();  // the older update begins
        traffic.parseTable({kInView});
        traffic.fixture.driver.runUntilIdle();  // the newer one begins
        ASSERT_EQ(held->size(), 2u);
        held->run(newerFinishesFirst ? 1 : 0);
        traffic.fixture.driver.runUntilIdle();
        held->run(0);  // the other update; the first one's position work waits behind it
        settle(traffic, *held);

        EXPECT_TRUE(traffic.onBackingMap(first[0]));
        for (const auto& gone : {first[1], grown[2]}) {
            EXPECT_FALSE(traffic.onBackingMap(gone)) << gone->adsHex();
            EXPECT_FALSE(traffic.onVisibleMap(gone)) << gone->adsHex();
        }
        EXPECT_EQ(screen.backingMapView()->annotations().size(), 1u);
        EXPECT_EQ(screen.countLabel()->text(), "1 of 1 visible");
    }
}

// A feed step between an update's start and its apply can show an aircraft that the update finds
// gone from the table: the apply takes it off the visible map again.
TEST(MapDataUpdate, AnAircraftFedWhileAnUpdateIsWorkedOutLeavesWithIt) {
    MapTraffic traffic;
    const auto held = std::make_shared<kxtest::HeldQueue>();
    traffic.screen.setBackgroundQueue(held);
    const auto planes = traffic.parseTable({kInView, kAlsoInView});
    settle(traffic, *held);
    ASSERT_FALSE(traffic.onVisibleMap(planes[1]));

    traffic.parseTable({kInView});
    traffic.fixture.driver.runUntilIdle();  // the update begins; its differences wait
    traffic.fixture.driver.advance(0.1);    // both aircraft are still on the backing map
    ASSERT_TRUE(traffic.onVisibleMap(planes[1]));
    settle(traffic, *held);

    EXPECT_FALSE(traffic.onVisibleMap(planes[1]));
    EXPECT_FALSE(planes[1]->addedAsAnnotation());
    EXPECT_FALSE(traffic.onBackingMap(planes[1]));
    EXPECT_TRUE(traffic.onVisibleMap(planes[0]));
}

void expectAt(Coordinate actual, Coordinate expected) {
    EXPECT_NEAR(actual.latitude, expected.latitude, 1e-9);
    EXPECT_NEAR(actual.longitude, expected.longitude, 1e-9);
}

TEST(MapDataUpdate, PositionsNearTheViewFollowTheSettingAndTheAllFlag) {
    // The new reports put the aircraft at 0.3 N, 10.3 E, heading east at 450 knots, reported
    // 0.1 s before now on the local clock, which runs 20 s behind the server's: 25.1 s of flight
    // when dead-reckoned.
    const Coordinate reported{0.3, 10.3};
    const Coordinate deadReckoned{0.299999594014, 10.352185375317};
    struct Case {
        int moveShips;
        bool all;
        bool shownMoves;  // the marker of the aircraft on the visible map
        Coordinate target;
    };
    const Case cases[] =
        {
            {0, true, true, reported},     {0, false, false, reported},
            {1, true, true, deadReckoned}, {1, false, false, deadReckoned},
            {2, true, true, reported},  // dead reckoning is for the value 1 only
        };
    auto& clockOffset = ksTimeManager::sharedInstance();
    const auto savedOffset = clockOffset.globalOffset();
    clockOffset.setGlobalOffset(-20);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "MoveShips " << c.moveShips << " all " << c.all);
        MapTraffic traffic;
        auto& screen = traffic.screen;
        platform::NotificationCenter::defaultCenter().removeObservers(
            &screen, kLiveDataJsonUpdatedNotification);
        const auto planes = traffic.loadTable({kInView, kAlsoInView, kOutOfView});
        screen.liveDataDidUpdate();
        traffic.fixture.driver.advance(0.1);
        const auto shown = planes[0];
        const auto hidden = planes[1];
        screen.mapView()->removeAnnotation(hidden);  // back to the backing map only
        const Coordinate shownWas = shown->coordinate();

        // New reports: each record's threaded position moves, its marker stays.
        const auto again = traffic.parseTable({reported, reported, {21.0, 41.0}});
        ASSERT_EQ(again[0], shown);
        traffic.settings.setMoveShips(c.moveShips);
        const Coordinate farWas = planes[2]->coordinate();
        screen.updatePlaneLocationsUsingThreadedCoord(c.all);
        EXPECT_EQ(shown->coordinate(), shownWas);  // nothing moves before the call returns
        traffic.fixture.driver.runUntilIdle();

        expectAt(shown->coordinate(), c.shownMoves ? c.target : shownWas);
        expectAt(hidden->coordinate(), c.target);
        EXPECT_EQ(planes[2]->coordinate(), farWas);  // far outside the near area
    }
    clockOffset.setGlobalOffset(savedOffset);
}

// Many aircraft near the view are moved in batches, and every one of them gets there.
TEST(MapDataUpdate, ThousandsOfPositionsNearTheViewAreAllBroughtUpToDate) {
    MapTraffic traffic;
    platform::NotificationCenter::defaultCenter().removeObservers(&traffic.screen,
                                                                  kLiveDataJsonUpdatedNotification);
    const auto points = kxtest::lattice({1.4, 9.1}, 50, 50, {0.05, 0.03});
    traffic.loadTable(points);
    traffic.screen.liveDataDidUpdate();
    traffic.fixture.driver.runUntilIdle();
    std::vector<Coordinate> shifted;
    for (const auto& p : points)
        shifted.push_back({p.latitude - 0.01, p.longitude});
    const auto planes = traffic.parseTable(shifted);
    traffic.screen.updatePlaneLocationsUsingThreadedCoord(true);
    traffic.fixture.driver.runUntilIdle();
    size_t placed = 0;
    for (const auto& plane : planes)
        placed += plane->coordinate() == plane->actualCoord();
    EXPECT_EQ(placed, planes.size());
}

TEST(MapDataUpdate, TheSelectedAircraftIsFollowedAndItsTrackAskedForAsTheSettingsSay) {
    struct Case {
        const char* name;
        int histLine, followPlane;
        Coordinate selectedAt;
        bool selectedInTable;
        size_t trackRequests;
        bool centred;
    };
    const Coordinate offCentre{0.8, 10.6};
    const Case cases[] = {
        {"both on", 1, 1, offCentre, true, 1, true},
        {"follow only", 0, 1, offCentre, true, 0, true},
        {"track only", 1, 0, offCentre, true, 1, false},
        {"left the table", 1, 1, offCentre, false, 1, false},
        {"no usable position", 0, 1, {95.0, 10.6}, true, 0, false},
        {"on means 1, not any other value", 2, 2, offCentre, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapTraffic traffic;
        auto& screen = traffic.screen;
        const auto planes = traffic.loadTable({kAlsoInView, c.selectedAt});
        screen.setSelectedPlane(planes[1]);
        screen.setCurrentADSHEX(planes[1]->adsHex());
        traffic.settings.setHistLine(c.histLine);
        traffic.settings.setFollowPlane(c.followPlane);
        const Coordinate centreWas = screen.mapView()->centerCoordinate();
        const size_t requestsWere = traffic.fixture.transport->requestCount();

        traffic.loadTable(c.selectedInTable ? std::vector{kAlsoInView, c.selectedAt}
                                            : std::vector{kAlsoInView});

        size_t tracks = 0;
        for (size_t i = requestsWere; i < traffic.fixture.transport->requestCount(); ++i) {
            tracks += traffic.fixture.transport->request(i).url().find("planeFlightPath.php") !=
                      std::string::npos;
        }
        EXPECT_EQ(tracks, c.trackRequests);
        const Coordinate centre = screen.mapView()->centerCoordinate();
        if (c.centred) {
            EXPECT_NEAR(centre.latitude, c.selectedAt.latitude, 1e-6);
            EXPECT_NEAR(centre.longitude, c.selectedAt.longitude, 1e-6);
        } else {
            EXPECT_EQ(centre, centreWas);
        }
        traffic.settings.setHistLine(0);
        traffic.settings.setFollowPlane(0);
    }
}

TEST(MapDataUpdate, PurgeMakesBothMapsHoldTheTable) {
    MapTraffic traffic;
    auto& screen = traffic.screen;
    const auto planes = traffic.loadTable({kInView, kAlsoInView});
    traffic.fixture.driver.advance(0.1);
    const auto stranger = traffic.showLoose({0.2, 10.2});
    screen.backingMapView()->addAnnotation(stranger);
    screen.backingMapView()->removeAnnotation(planes[1]);

    platform::NotificationCenter::defaultCenter().post(kPurgePlanesNotification);
    traffic.fixture.driver.runUntilIdle();

    EXPECT_FALSE(traffic.onVisibleMap(stranger));
    EXPECT_FALSE(stranger->addedAsAnnotation());
    EXPECT_FALSE(traffic.onBackingMap(stranger));
    EXPECT_TRUE(traffic.onBackingMap(planes[0]));
    EXPECT_TRUE(traffic.onBackingMap(planes[1]));
    EXPECT_TRUE(traffic.onVisibleMap(planes[0]));
}

}  // namespace
