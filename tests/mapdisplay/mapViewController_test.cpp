/*
 * Drives a whole map screen, shown through a shared fixture, and checks what it builds, how it
 * answers settings, notifications and being covered, and which requests it sends. A test shows the
 * screen, acts on it by a direct call, a posted notification or the passing of time, and where the
 * effect comes later runs the loop before it looks. Settings, the application object, the
 * notification centre and the user defaults are shared by the whole process, so tests that change
 * stored values in them put them back. Tests that need a certain device model or a stored home
 * region build their own fixture.
 */
#include "map/mapViewController.h"

#include <gtest/gtest.h>

#include <functional>

#include "map/map_notifications.h"
#include "map/slow_devices.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"
#include "settings/ksSettingsManager.h"
#include "tests/mapdisplay/map_screen_fixture.h"
#include "tests/traffic/plane_rows.h"
#include "traffic/QUILPlane.h"
#include "traffic/ksLiveDataManager.h"
#include "traffic/traffic_notifications.h"

namespace {

using platform::NotificationCenter;

// The match is on the whole string: a prefix such as "iPod4,", a trailing space or a lower-case
// letter makes it fail. A model that is not listed, the empty one included, counts as fast.
TEST(SlowDevices, WholeCaseSensitiveModelIdentifiers) {
    for (const char* slow : {"iPhone1,1", "iPhone3,3", "iPod4,1", "iPad1,1"}) {
        EXPECT_TRUE(isSlowDeviceModel(slow)) << slow;
    }
    for (const char* fast : {"iPhone4,1", "ipod4,1", "iPod4,", "iPod4,1 ", "x86_64", ""}) {
        EXPECT_FALSE(isSlowDeviceModel(fast)) << fast;
    }
}

class MapScreenTest : public testing::Test {
protected:
    // Settings live in a singleton that outlasts each test, so they are reset on both sides. The
    // reset here comes before the test body shows the screen, which therefore starts from zeros.
    void SetUp() override { resetSettings(); }
    void TearDown() override { resetSettings(); }
    void resetSettings() {
        settings.setMapType(0);
        settings.setIdleTimer(0);
        settings.setUserLocation(0);
        settings.setMoveShips(0);
    }

    // Must stay above the reference below: members are initialised in the order they are declared,
    // and the reference is bound to the screen this one owns.
    kxtest::MapScreenFixture fixture;
    mapViewController& screen = *fixture.screen;
    ksSettingsManager& settings = ksSettingsManager::sharedInstance();
};

TEST_F(MapScreenTest, SetUpBuildsTheExtraToolbarTimersAndBanner) {
    fixture.show();
    ASSERT_TRUE(screen.mapView());
    ASSERT_TRUE(screen.extraToolbar());
    const auto& items = screen.extraToolbar()->items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->systemItem(), platform::BarButtonSystemItem::add);
    EXPECT_EQ(screen.extraToolbar()->barStyle(), platform::BarStyle::blackTranslucent);
    EXPECT_EQ(screen.extraToolbar()->frame().origin.y, -2 * platform::Toolbar::kHeight)
        << "out of sight above the screen";
    // Tag 0 goes with the toolbar being out of sight; the bookmark tests read it to decide whether
    // to slide the toolbar in first.
    EXPECT_EQ(screen.extraToolbar()->tag(), 0);
    for (const auto& item : items)
        item->performAction();  // none of them ends the program

    EXPECT_DOUBLE_EQ(screen.timer()->interval(), 1.0);
    EXPECT_DOUBLE_EQ(screen.annotationTimer()->interval(), 0.1);
    ASSERT_TRUE(screen.adBanner());
    EXPECT_EQ(screen.adBanner()->superview(), screen.mapView().get());
    EXPECT_EQ(screen.adBanner()->frame().origin, (platform::Point{0, 43}));
    EXPECT_TRUE(screen.adBanner()->hasAd());
    EXPECT_TRUE(screen.isVisible());
    EXPECT_FALSE(screen.slowDevice());
    EXPECT_TRUE(screen.backingMapView());
}

// A listed slow model gets four feed steps a second in place of ten.
TEST(MapScreenOnASlowDevice, FeedsEveryQuarterSecond) {
    kxtest::MapScreenFixture fixture(1.0, "iPod4,1");
    fixture.show();
    EXPECT_TRUE(fixture.screen->slowDevice());
    EXPECT_DOUBLE_EQ(fixture.screen->annotationTimer()->interval(), 0.25);
}

TEST_F(MapScreenTest, DisplaySettingsAreAppliedWhenShown) {
    fixture.show();
    struct Case {
        int mapType, idleTimer, userLocation;
        platform::MapType shownType;
        bool idleTimerDisabled, showsUser;
    };
    using platform::MapType;
    // The rows run in turn on one screen, so their order matters: the hybrid type expected in the
    // third is left over from the second. Only 1 turns the idle timer off, while both 1 and 2 show
    // the user's location.
    const Case cases[] = {
        {1, 1, 1, MapType::satellite, true, true},
        {2, 2, 2, MapType::hybrid, false, true},   // IdleTimer 2 leaves the idle timer on
        {3, 0, 0, MapType::hybrid, false, false},  // MapType 3 leaves the type as it was
        {0, 1, 0, MapType::standard, true, false},
    };
    for (const auto& c : cases) {
        settings.setMapType(c.mapType);
        settings.setIdleTimer(c.idleTimer);
        settings.setUserLocation(c.userLocation);
        screen.updateScreen(false);
        EXPECT_EQ(screen.mapView()->mapType(), c.shownType) << c.mapType;
        EXPECT_EQ(platform::Application::sharedApplication().isIdleTimerDisabled(),
                  c.idleTimerDisabled);
        EXPECT_EQ(screen.mapView()->showsUserLocation(), c.showsUser);
    }
    // The fixture resets the settings but not this flag of the application, which would stay set
    // for later tests.
    platform::Application::sharedApplication().setIdleTimerDisabled(false);
}

// Marker views keep their last drawing, so changed colour and label settings show only on a
// redraw: each time the screen is shown again, and each time the program becomes active, the
// marker view of every aircraft in sight is marked for one. Becoming active also brings the
// aircraft's positions up to date, markers on the visible map among them.
TEST_F(MapScreenTest, ShownAgainOrActiveTheScreenRedrawsTheMarkersInSight) {
    fixture.show();
    auto& map = *screen.mapView();
    // Placed at the centre of the map, so that it is in sight and has a marker view to check.
    const auto plane = std::make_shared<QUILPlane>(
        "4ca7b5", PlaneRow(kxtest::row({.lat = map.centerCoordinate().latitude,
                                        .lon = map.centerCoordinate().longitude})));
    plane->setUp();
    plane->setAddedAsAnnotation(true);
    map.addAnnotation(plane);
    screen.backingMapView()->addAnnotation(plane);
    auto& driver = fixture.driver;
    struct Case {
        const char* what;
        std::function<void()> happen;
        bool repositions;
    };
    // The first case leaves the aircraft where it stood, so both rounds start from the same
    // position. The second moves it and so comes last.
    const Case cases[] = {
        {"shown again",
         [&] {
             screen.presentViewController(std::make_shared<platform::ViewController>(), false);
             driver.runUntilIdle();
             screen.dismissViewController(false);
             driver.runUntilIdle();
         },
         false},
        {"the program becomes active",
         [&] {
             NotificationCenter::defaultCenter().post(
                 platform::kApplicationDidBecomeActiveNotification);
             driver.runUntilIdle();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A newer report has moved the aircraft; its marker still stands at the old position.
        const platform::Coordinate was = plane->coordinate();
        const platform::Coordinate reported{was.latitude + 0.01, was.longitude};
        plane->setReport(
            PlaneRow(kxtest::row({.lat = reported.latitude, .lon = reported.longitude})));
        // Brings the record's threaded position up to the new report. The marker's own coordinate
        // stays behind until something repositions it.
        plane->updateThreadedCoord();
        // Drawing clears the marker's request for a redraw, so one found after the event can only
        // have come from the event.
        fixture.window->displayIfNeeded(1.0);
        const auto marker = map.viewForAnnotation(*plane);
        ASSERT_TRUE(marker);
        ASSERT_FALSE(marker->needsDisplay());

        c.happen();
        EXPECT_TRUE(marker->needsDisplay());
        EXPECT_EQ(plane->coordinate(), c.repositions ? reported : was);
    }
}

TEST_F(MapScreenTest, DisappearingPausesTheScreen) {
    fixture.show();
    screen.viewDidDisappear(false);
    EXPECT_FALSE(screen.isVisible());
}

// Loading the view a second time must replace what the first load registered. A second set of
// observers would handle each notification twice, and timers left running would go on firing
// beside the new ones.
TEST_F(MapScreenTest, AReloadKeepsOneSetOfObserversAndTimers) {
    fixture.show();
    auto& center = NotificationCenter::defaultCenter();
    const char* names[] = {kSettingsChangeNotification,
                           kMessagingNotification,
                           kLiveDataJsonUpdatedNotification,
                           kPathUpdatedNotification,
                           kLaunchProcessedNotification,
                           kPurgePlanesNotification,
                           platform::kApplicationDidBecomeActiveNotification};
    std::vector<size_t> before;
    for (const char* name : names)
        before.push_back(center.observerCount(name));
    // Holding the old timers keeps them alive past the reload, so that they can be asked whether
    // they were stopped.
    const auto firstTimer = screen.timer();
    const auto firstFeed = screen.annotationTimer();

    // Covered by another screen, the map's view is unloaded at a memory warning and loaded again
    // when it comes back.
    fixture.window->setRootViewController(std::make_shared<platform::ViewController>());
    fixture.driver.runUntilIdle();
    platform::Application::sharedApplication().simulateMemoryWarning();
    fixture.driver.runUntilIdle();
    // Without a real unload the counts below would match trivially and prove nothing.
    ASSERT_FALSE(screen.isViewLoaded());
    fixture.show();
    ASSERT_TRUE(screen.isViewLoaded());

    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(center.observerCount(names[i]), before[i]) << names[i];
    }
    EXPECT_FALSE(firstTimer->isValid());
    EXPECT_FALSE(firstFeed->isValid());
    EXPECT_TRUE(screen.timer()->isValid());
    EXPECT_TRUE(screen.annotationTimer()->isValid());
}

// Opened on the home region, the screen asks for the aircraft in view five seconds later, if it is
// still there then.
TEST(MapScreenFastStart, FollowsTheHomeRegionOnlyForAScreenStillThere) {
    // The home region has to be stored before the fixture is built, as the screen opens on it.
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBool("ksHomeLocation", true);
    defaults.setFloat("ksHomeLat", 51.5f);
    defaults.setFloat("ksHomeLon", -0.1f);
    defaults.setFloat("ksHomeLatSpan", 1.0f);
    defaults.setFloat("ksHomeLonSpan", 1.0f);
    // The manager is shared by the whole process, so a load finished by an earlier test would show
    // up here and not as a puzzling count further down.
    ASSERT_FALSE(ksLiveDataManager::sharedInstance().firstLoadComplete());
    for (const bool screenKept : {true, false}) {
        SCOPED_TRACE(screenKept ? "screen kept" : "screen gone");
        kxtest::MapScreenFixture fixture;
        fixture.show();
        if (!screenKept) {
            fixture.window->setRootViewController(std::make_shared<platform::ViewController>());
            // The window has already been given another root. Dropping the fixture's pointer as
            // well leaves the delayed request without a screen to act for.
            fixture.screen.reset();
        }
        fixture.driver.advance(5.0);
        size_t fastStarts = 0;
        // Other requests may be sent in the same five seconds, so only those with "bounds=" in
        // their address are counted; each match adds 1.
        for (size_t i = 0; i < fixture.transport->requestCount(); ++i)
            fastStarts += fixture.transport->request(i).url().find("bounds=") != std::string::npos;
        EXPECT_EQ(fastStarts, screenKept ? 1u : 0u);
    }
    for (const char* key :
         {"ksHomeLocation", "ksHomeLat", "ksHomeLon", "ksHomeLatSpan", "ksHomeLonSpan"}) {
        defaults.remove(key);
    }
}

TEST_F(MapScreenTest, SettingsChangeAsksForEveryAircraftOnce) {
    fixture.show();
    // Requests are numbered from zero, so the count taken now is also the index of the next one
    // sent. Asking for exactly one more would catch a notification that was handled twice.
    const size_t before = fixture.transport->requestCount();
    NotificationCenter::defaultCenter().post(kSettingsChangeNotification);
    fixture.driver.runUntilIdle();
    ASSERT_EQ(fixture.transport->requestCount(), before + 1);
    EXPECT_NE(fixture.transport->request(before).url().find("planeUpdateFAA.php"),
              std::string::npos);
}

// The banner is taken out of the map view, but the screen keeps the object, so its accessor stays
// non-null.
TEST_F(MapScreenTest, LongPressTakesTheBannerAwayForGood) {
    fixture.show();
    screen.longPressHandler();
    EXPECT_EQ(screen.adBanner()->superview(), nullptr);
    EXPECT_TRUE(screen.adBanner());
}

TEST_F(MapScreenTest, OnlyPortraitIsAllowed) {
    using O = platform::InterfaceOrientation;
    EXPECT_TRUE(screen.shouldAutorotateToInterfaceOrientation(O::portrait));
    // Upside-down portrait is refused along with both landscape positions.
    for (O other : {O::portraitUpsideDown, O::landscapeLeft, O::landscapeRight}) {
        EXPECT_FALSE(screen.shouldAutorotateToInterfaceOrientation(other));
    }
}

// A map view holds back its queued removals for as long as its delegate says the map is moving, so
// the answer has to return to false once the change has ended.
TEST_F(MapScreenTest, RegionChangesMarkTheMapAsMovingInPairs) {
    fixture.show();
    EXPECT_FALSE(screen.mapIsMoving());
    screen.regionWillChange(*screen.mapView(), false);
    EXPECT_TRUE(screen.mapIsMoving());
    screen.regionDidChange(*screen.mapView(), false);
    EXPECT_FALSE(screen.mapIsMoving());
}

}  // namespace
