// The map screen's first region: the home region, or the location service's fixes, and the
// fast start 5 s later.

#include <gtest/gtest.h>

#include <charconv>

#include "map/mapViewController.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/location/scripted_location_provider.h"
#include "platform/map/user_location.h"
#include "platform/ui/alert_log.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "settings/ksSettingsManager.h"
#include "tests/mapdisplay/map_screen_fixture.h"
#include "traffic/ksLiveDataManager.h"

namespace {

using platform::AuthorizationStatus;
using platform::UserDefaults;

// The two places are more than 2.6 degrees of latitude apart, so the checks on the centre can tell
// which fix the map followed.
constexpr platform::Coordinate kLondon{51.5, -0.1};
constexpr platform::Coordinate kParis{48.85, 2.35};

// The bounds that the request URL asks for, or nothing for a request without them.
std::optional<ksLiveDataManager::Bounds> boundsAskedFor(const std::string& url) {
    // Reads four numbers, each parted from the next by a single character, in the order north,
    // south, east, west. The 7 is the length of `bounds=`, and the `+ 1` steps over the separator.
    const size_t at = url.find("bounds=");
    if (at == std::string::npos) return std::nullopt;
    ksLiveDataManager::Bounds bounds;
    const char* next = url.data() + at + 7;
    const char* end = url.data() + url.size();
    for (int i = 0; i < 4; ++i) {
        double value = 0;
        next = std::from_chars(next, end, value).ptr + 1;
        bounds.push_back(value);
    }
    return bounds;
}

// Puts a scripted location service under the map screen and resets the process-wide state that the
// start-up depends on: the alert log, the live data timers and bounds, the home region and the
// user location setting. Each test sets its conditions first and then calls `fixture->show()`,
// which runs the start-up.
class MapLocationStartupTest : public testing::Test {
protected:
    // Runs after the members are built, so the fixture exists by now, but its screen is not shown
    // until a test asks. The scripted provider is therefore in place before the start-up looks for
    // a location service.
    MapLocationStartupTest() {
        platform::LocationManager::setProvider(location);
        platform::AlertLog::shared().clear();
        ksLiveDataManager::sharedInstance().stopTimer();
        ksLiveDataManager::sharedInstance().setMainBoundsArray(std::nullopt);
        clearHome();
        settings.setUserLocation(0);
    }
    // This body runs before the members are destroyed, so the provider is taken out while the
    // fixture is still alive.
    ~MapLocationStartupTest() override {
        platform::AlertLog::shared().clear();
        platform::LocationManager::setProvider(nullptr);
        ksLiveDataManager::sharedInstance().stopTimer();
        clearHome();
        settings.setUserLocation(0);
    }

    static void clearHome() {
        for (const char* key :
             {"ksHomeLocation", "ksHomeLat", "ksHomeLon", "ksHomeLatSpan", "ksHomeLonSpan"}) {
            UserDefaults::standard().remove(key);
        }
    }
    // Has to come before `show()`, because the first region is chosen there.
    static void setHome(float lat, float lon, float latSpan, float lonSpan) {
        auto& defaults = UserDefaults::standard();
        defaults.setBool("ksHomeLocation", true);
        defaults.setFloat("ksHomeLat", lat);
        defaults.setFloat("ksHomeLon", lon);
        defaults.setFloat("ksHomeLatSpan", latSpan);
        defaults.setFloat("ksHomeLonSpan", lonSpan);
    }
    // Copies the current facts and changes one of them, so the rest of the device stays as it was.
    static void withoutMultitasking() {
        platform::DeviceFacts device = platform::currentDevice();
        device.multitaskingSupported = false;
        platform::overrideDevice(device);
    }
    // Checks the wording of every alert in the log as well as counting them, so an unrelated alert
    // fails the test too. The count goes back to the last `clear()`.
    static size_t enableServicesAlerts() {
        size_t count = 0;
        for (const auto& alert : platform::AlertLog::shared().shown()) {
            EXPECT_EQ(alert->title(), "Alert");
            EXPECT_EQ(alert->message(), "Please enable location services");
            EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"OK"});
            ++count;
        }
        return count;
    }
    // The bounds of the bounded requests sent since request `from`.
    std::vector<ksLiveDataManager::Bounds> boundedRequestsSince(size_t from) {
        std::vector<ksLiveDataManager::Bounds> asked;
        // Callers take `from` from `requestCount()` at an earlier moment. Requests without bounds
        // are skipped, so the clock request does not disturb the counts.
        for (size_t i = from; i < fixture->transport->requestCount(); ++i) {
            if (auto bounds = boundsAskedFor(fixture->transport->request(i).url())) {
                asked.push_back(*bounds);
            }
        }
        return asked;
    }
    // Goes through `fixture` on each call, because some tests replace the fixture and a kept
    // reference would be left dangling.
    mapViewController& screen() { return *fixture->screen; }
    // Stamped with the simulated time, so a fix is fresh at the moment it is delivered.
    platform::Location fixAt(platform::Coordinate where) {
        return {where, 65.0, fixture->driver.now()};
    }

    const std::shared_ptr<platform::ScriptedLocationProvider> location =
        std::make_shared<platform::ScriptedLocationProvider>();
    ksSettingsManager& settings = ksSettingsManager::sharedInstance();
    // Held by pointer so that a test can replace it for each of its cases.
    std::unique_ptr<kxtest::MapScreenFixture> fixture =
        std::make_unique<kxtest::MapScreenFixture>();
};

TEST_F(MapLocationStartupTest, TheHomeRegionOrTheLocationServiceAndItsAlerts) {
    struct Case {
        const char* what;
        bool home, servicesOn;
        AuthorizationStatus status;
        bool clientRuns;
        size_t alerts;
    };
    using S = AuthorizationStatus;
    // A home region means that the location service is not consulted, whatever its state.
    // Otherwise, services being off and access being refused or restricted each raise an alert of
    // their own, so both together give 2. With services on, the client is started even if access
    // is refused.
    const Case cases[] = {
        {"home set, services off", true, false, S::denied, false, 0},
        {"not yet asked", false, true, S::notDetermined, true, 0},
        {"authorised", false, true, S::authorized, true, 0},
        {"refused", false, true, S::denied, true, 1},
        {"restricted", false, true, S::restricted, true, 1},
        {"services off", false, false, S::notDetermined, false, 1},
        {"services off and refused", false, false, S::denied, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Destroys the old fixture before the next is built; assigning the new one directly would
        // have both alive for a while.
        fixture.reset();
        platform::AlertLog::shared().clear();
        fixture = std::make_unique<kxtest::MapScreenFixture>();
        clearHome();
        if (c.home) setHome(52.25f, 4.75f, 0.7f, 0.88f);
        location->setServicesEnabled(c.servicesOn);
        location->setAuthorizationStatus(c.status);
        // The provider is shared by all the cases and keeps counting, so only the difference
        // belongs to this one.
        const int startsBefore = location->startCount();

        fixture->show();

        EXPECT_EQ(screen().locationManager() != nullptr, c.clientRuns);
        EXPECT_EQ(location->isRunning(), c.clientRuns);
        EXPECT_EQ(location->startCount() - startsBefore, c.clientRuns ? 1 : 0);
        EXPECT_EQ(enableServicesAlerts(), c.alerts);
        if (c.clientRuns) {
            EXPECT_EQ(location->desiredAccuracy(), platform::kLocationAccuracyBest);
            EXPECT_EQ(screen().locationManager()->purpose(),
                      "To zoom to area where device is currently located");
        }
        if (c.home) {
            const auto centre = screen().mapView()->centerCoordinate();
            EXPECT_NEAR(centre.latitude, 52.25, 1e-3);
            EXPECT_NEAR(centre.longitude, 4.75, 1e-3);
        }
        // The provider outlives the fixture, so the service is stopped here to let the next case
        // begin with it at rest.
        location->stopUpdates();
    }
}

TEST_F(MapLocationStartupTest, TheFirstFixCentresTheMapAndAsksForItsArea5sLater) {
    fixture->show();
    ASSERT_TRUE(location->isRunning());
    location->deliver(fixAt(kLondon));
    fixture->driver.runUntilIdle();

    const platform::CoordinateRegion region = screen().mapView()->region();
    EXPECT_NEAR(region.center.latitude, 51.5, 1e-6);
    EXPECT_NEAR(region.center.longitude, -0.1, 1e-6);
    // The view shows at least the 1.5 degrees each way, at the nearest zoom that fits them.
    EXPECT_GE(region.span.latitudeDelta, 1.5 - 1e-6);
    EXPECT_GE(region.span.longitudeDelta, 1.5 - 1e-6);
    // Neighbouring zoom levels differ by a factor of two, so a span of 3.0 or more would mean that
    // a nearer level could have shown the 1.5 degrees.
    EXPECT_LT(region.span.latitudeDelta, 3.0);
    EXPECT_LT(region.span.longitudeDelta, 3.0);
    // One fix is enough for the start-up: both the service and the screen's client must have
    // stopped.
    EXPECT_FALSE(location->isRunning());
    EXPECT_FALSE(screen().locationManager()->isUpdatingLocation());

    // Counted after the fix was handled, so only what the delayed fast start sends is looked at.
    const size_t before = fixture->transport->requestCount();
    // Stops just short of the 5 s and then completes them, which pins down the delay from both
    // sides.
    fixture->driver.advance(4.9);
    EXPECT_TRUE(boundedRequestsSince(before).empty());
    fixture->driver.advance(0.1);
    const auto asked = boundedRequestsSince(before);
    ASSERT_EQ(asked.size(), 1u);
    const auto visible = screen().mapView()->getCurrentMapBounds(false);
    EXPECT_EQ(asked[0], screen().mapView()->getCurrentMapBounds(true));
    // Widened by one degree on each side: north, south, east, west.
    EXPECT_NEAR(asked[0][0], visible[0] + 1, 1e-9);
    EXPECT_NEAR(asked[0][1], visible[1] - 1, 1e-9);
    EXPECT_NEAR(asked[0][2], visible[2] + 1, 1e-9);
    EXPECT_NEAR(asked[0][3], visible[3] - 1, 1e-9);
    // Half of the 1.5 degrees plus the extra degree: the north bound lies above 51.5 + 0.75 + 1 =
    // 53.25, and the west bound below -0.1 - 0.75 - 1 = -1.85.
    EXPECT_GT(asked[0][0], 51.5 + 0.75 + 1 - 1e-6);
    EXPECT_LT(asked[0][3], -0.1 - 0.75 - 1 + 1e-6);
}

TEST_F(MapLocationStartupTest, TheFixGoesToTheAdvertisementToo) {
    fixture->show();
    location->deliver(fixAt(kLondon));
    fixture->driver.runUntilIdle();
    ASSERT_TRUE(screen().adBanner()->lastRequest());
    const auto& asked = screen().adBanner()->lastRequest()->location;
    ASSERT_TRUE(asked);
    // The expected values are floats, so this holds only once the fix's doubles have been
    // narrowed; -0.1 differs between the two types.
    EXPECT_EQ(*asked, (platform::AdLocation{51.5f, -0.1f, 65.0f}));
}

TEST_F(MapLocationStartupTest, AFixOnItsWayAfterTheStopRepeatsTheWholeSequence) {
    fixture->show();
    // The first fix is handled at this time and the second one second later, so the fast starts
    // fall due at 5 s and 6 s from here.
    const double start = fixture->driver.now();
    // Both fixes are on their way before the first one stops the updates; the main thread is
    // busy for a second between the two.
    location->deliver(fixAt(kLondon));
    // Queued between the two fixes, so the clock moves on after the first is handled and before
    // the second is.
    platform::RunLoop::main().post([this] { fixture->driver.clock().advance(1.0); });
    location->deliver(fixAt(kParis));
    fixture->driver.runUntilIdle();
    EXPECT_FALSE(location->isRunning());
    const auto centre = screen().mapView()->centerCoordinate();
    EXPECT_NEAR(centre.latitude, kParis.latitude, 1e-6);
    EXPECT_NEAR(centre.longitude, kParis.longitude, 1e-6);

    // One fast start 5 s after each fix, both over the map where the second put it.
    const size_t before = fixture->transport->requestCount();
    // The clock already stands one second past `start`, so this moves it by 3.9 s, to 4.9 s.
    fixture->driver.advance(start + 4.9 - fixture->driver.now());
    EXPECT_TRUE(boundedRequestsSince(before).empty());
    fixture->driver.advance(0.1);
    ASSERT_EQ(boundedRequestsSince(before).size(), 1u);
    // Brings the clock to 5.9 s, just before the second fast start is due.
    fixture->driver.advance(0.9);
    EXPECT_EQ(boundedRequestsSince(before).size(), 1u);
    fixture->driver.advance(0.1);
    const auto asked = boundedRequestsSince(before);
    ASSERT_EQ(asked.size(), 2u);
    // The bounds are taken when a fast start fires and not when its fix arrived, so even the first
    // one asks for the area around the second fix.
    EXPECT_EQ(asked[0], asked[1]);
    EXPECT_GT(asked[1][0], kParis.latitude);
    EXPECT_LT(asked[1][1], kParis.latitude);
}

TEST_F(MapLocationStartupTest, AFixAfterTheUpdatesStoppedAndWereNotOnItsWayIsNotDelivered) {
    fixture->show();
    location->deliver(fixAt(kLondon));
    // Lets the first fix be handled and stop the service before the second is delivered. Without
    // this step both would be on their way together, as in the test before.
    fixture->driver.runUntilIdle();
    location->deliver(fixAt(kParis));  // the service measures nothing once stopped
    fixture->driver.runUntilIdle();
    EXPECT_NEAR(screen().mapView()->centerCoordinate().latitude, kLondon.latitude, 1e-6);
}

TEST_F(MapLocationStartupTest, TheFastStartTakesTheRegionTheUserMovedTo) {
    fixture->show();
    location->deliver(fixAt(kLondon));
    // Handles the fix and lets 2 s of the 5 s go by, so the next 3 s end exactly at the fast
    // start.
    fixture->driver.advance(2.0);
    screen().mapView()->setRegion({kParis, {3.0, 3.0}}, false);
    const size_t before = fixture->transport->requestCount();
    fixture->driver.advance(3.0);
    const auto asked = boundedRequestsSince(before);
    // Moving the map may itself ask for data, so the number of requests is left open and the last
    // one is taken as the fast start's.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), screen().mapView()->getCurrentMapBounds(true));
    EXPECT_GT(asked.back()[0], kParis.latitude);
    EXPECT_LT(asked.back()[1], kParis.latitude);
}

TEST_F(MapLocationStartupTest, WithoutMultitaskingTheLiveDataStartsWithTheFirstRegion) {
    struct Case {
        const char* what;
        bool home;
    };
    // The home region is applied within `show()`, while the other case has no region until a fix
    // arrives.
    for (const Case c : {Case{"home region", true}, Case{"first fix", false}}) {
        SCOPED_TRACE(c.what);
        fixture.reset();
        fixture = std::make_unique<kxtest::MapScreenFixture>();
        // The live data manager is shared between the cases, so a timer left running would hide
        // whether this start-up started one.
        ksLiveDataManager::sharedInstance().stopTimer();
        clearHome();
        if (c.home) setHome(51.47f, -0.43f, 0.71f, 0.88f);
        withoutMultitasking();
        const size_t before = fixture->transport->requestCount();
        fixture->show();
        if (!c.home) {
            // Nothing may poll yet: the timer is either absent or no longer valid.
            EXPECT_FALSE(ksLiveDataManager::sharedInstance().pollTimer() &&
                         ksLiveDataManager::sharedInstance().pollTimer()->isValid());
            location->deliver(fixAt(kLondon));
            fixture->driver.runUntilIdle();
        }
        auto& liveData = ksLiveDataManager::sharedInstance();
        ASSERT_TRUE(liveData.pollTimer());
        EXPECT_TRUE(liveData.pollTimer()->isValid());
        EXPECT_TRUE(liveData.deltaTimer()->isValid());
        size_t clock = 0;
        for (size_t i = before; i < fixture->transport->requestCount(); ++i) {
            // Adds 1 for each request that does not go to the live data script.
            clock += fixture->transport->request(i).url().find("planeUpdateFAA.php") ==
                     std::string::npos;
        }
        EXPECT_EQ(clock, 1u);  // the clock request, beside the live data's own
        const size_t started = fixture->transport->requestCount();
        fixture->driver.advance(5.0);
        // The fast start still follows after 5 s, and it sends the only bounded request in that
        // time.
        EXPECT_EQ(boundedRequestsSince(started).size(), 1u);
        ksLiveDataManager::sharedInstance().stopTimer();
    }
}

TEST_F(MapLocationStartupTest, TheUserLocationMarkerFollowsTheServiceWhileShown) {
    // Set before `show()`, so that the marker's own client starts along with the start-up's.
    settings.setUserLocation(1);
    fixture->show();
    EXPECT_TRUE(screen().userLocationFeed().isFeeding());
    location->deliver(fixAt(kLondon));
    fixture->driver.runUntilIdle();
    // The start-up's client stopped at its fix; the marker's keeps the service running.
    EXPECT_FALSE(screen().locationManager()->isUpdatingLocation());
    EXPECT_TRUE(location->isRunning());
    // Refers to the map's own user location object, so the later check sees the marker's new
    // position without fetching it again.
    const auto& user = screen().mapView()->userLocation();
    EXPECT_EQ(user->coordinate(), kLondon);

    location->deliver(fixAt(kParis));
    fixture->driver.runUntilIdle();
    EXPECT_EQ(user->coordinate(), kParis);
    // Only the marker moved: the map stays where the first fix put it.
    EXPECT_NEAR(screen().mapView()->centerCoordinate().latitude, kLondon.latitude, 1e-6);

    settings.setUserLocation(0);
    // The changed setting is applied by this call. With the start-up's client already stopped, the
    // marker's was the last one, so the service stops too.
    screen().updateScreen(false);
    EXPECT_FALSE(screen().userLocationFeed().isFeeding());
    EXPECT_FALSE(location->isRunning());
}

TEST_F(MapLocationStartupTest, AnUnloadStopsTheLocationClient) {
    fixture->show();
    ASSERT_TRUE(location->isRunning());
    // Takes the screen out of the window so that the memory warning can unload its view; the
    // fixture still holds the screen itself.
    fixture->window->setRootViewController(std::make_shared<platform::ViewController>());
    fixture->driver.runUntilIdle();
    platform::Application::sharedApplication().simulateMemoryWarning();
    fixture->driver.runUntilIdle();
    ASSERT_FALSE(screen().isViewLoaded());
    // The client must be gone and not merely stopped, while no fix has arrived that would have
    // stopped it anyway.
    EXPECT_FALSE(screen().locationManager());
    EXPECT_FALSE(location->isRunning());
    // The next load runs the start-up again.
    fixture->show();
    EXPECT_TRUE(screen().locationManager());
    EXPECT_TRUE(location->isRunning());
}

}  // namespace
