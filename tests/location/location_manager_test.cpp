/*
 * Checks how managers share one location provider: when it runs, how exact it is asked to be, and
 * which delegate receives which fix. The provider sits in a static slot of LocationManager, so the
 * fixture fills it before each test and empties it afterwards. Fixes reach the recorders through
 * the main loop, so tests deliver, run the loop, then look at what was recorded. Coordinate
 * parsing and the choice of GeoClue accuracy levels are checked on their own from tables of cases.
 */
#include "platform/location/location_manager.h"

#include <gtest/gtest.h>

#include "platform/location/fixed_location_provider.h"
#include "platform/location/geoclue_provider.h"
#include "platform/location/scripted_location_provider.h"
#include "tests/support/loop_driver.h"

namespace {

using platform::Location;
using platform::LocationManager;

// Records what its manager delivers.
class Recorder final : public platform::LocationManagerDelegate {
public:
    struct Delivery {
        Location newLocation;
        std::optional<Location> oldLocation;
    };
    void locationManagerDidUpdateToLocation(LocationManager&, const Location& newLocation,
                                            const std::optional<Location>& oldLocation) override {
        deliveries.push_back({newLocation, oldLocation});
    }
    std::vector<Delivery> deliveries;
};

// A manager with a recorder as its delegate. Both are held by shared pointers here, so a test can
// drop the manager alone and still read what was recorded.
struct Client {
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<LocationManager> manager = std::make_shared<LocationManager>();
    Client() { manager->setDelegate(recorder); }
};

class LocationManagerTest : public testing::Test {
protected:
    LocationManagerTest() { LocationManager::setProvider(provider); }
    // This body runs before the members are destroyed, so the slot is emptied while the provider
    // and the driver still exist.
    ~LocationManagerTest() override { LocationManager::setProvider(nullptr); }

    kxtest::LoopDriver driver;
    std::shared_ptr<platform::ScriptedLocationProvider> provider =
        std::make_shared<platform::ScriptedLocationProvider>();
};

const Location kLondon{{51.5, -0.1}, 20, 1};
const Location kParis{{48.85, 2.35}, 30, 2};

TEST_F(LocationManagerTest, TheServiceRunsWhileAnyManagerUpdatesAtTheFinestAccuracyAsked) {
    Client coarse, fine;
    coarse.manager->setDesiredAccuracy(3000);
    fine.manager->setDesiredAccuracy(platform::kLocationAccuracyBest);
    coarse.manager->startUpdatingLocation();
    EXPECT_TRUE(provider->isRunning());
    EXPECT_EQ(provider->desiredAccuracy(), 3000);
    fine.manager->startUpdatingLocation();
    // The running service is retuned from 3000 to best, not started again, hence the start count
    // of 1.
    EXPECT_EQ(provider->desiredAccuracy(), platform::kLocationAccuracyBest);
    EXPECT_EQ(provider->startCount(), 1);
    fine.manager->stopUpdatingLocation();
    EXPECT_TRUE(provider->isRunning());
    // With the finer request gone, the service falls back to what the remaining manager asked for.
    EXPECT_EQ(provider->desiredAccuracy(), 3000);
    coarse.manager.reset();  // a manager that goes stops its updates
    EXPECT_FALSE(provider->isRunning());
}

TEST_F(LocationManagerTest, EachFixReachesTheManagersUpdatingWhenItArrived) {
    Client stopping, staying, idle;
    stopping.manager->startUpdatingLocation();
    staying.manager->startUpdatingLocation();
    provider->deliver(kLondon);
    // On its way: the stop comes too late for this fix, not for the next.
    stopping.manager->stopUpdatingLocation();
    // idle starts and stops while the first fix is still waiting for the loop. It gets neither
    // fix: it was not yet updating when the first arrived, and had stopped before the second.
    idle.manager->startUpdatingLocation();
    idle.manager->stopUpdatingLocation();
    EXPECT_TRUE(stopping.recorder->deliveries.empty());  // fixes land on the main loop's turn
    driver.runUntilIdle();
    provider->deliver(kParis);
    driver.runUntilIdle();

    ASSERT_EQ(stopping.recorder->deliveries.size(), 1u);
    EXPECT_EQ(stopping.recorder->deliveries[0].newLocation, kLondon);
    // A manager's first delivery has no old location; the next one carries the fix before it.
    EXPECT_EQ(stopping.recorder->deliveries[0].oldLocation, std::nullopt);
    ASSERT_EQ(staying.recorder->deliveries.size(), 2u);
    EXPECT_EQ(staying.recorder->deliveries[1].newLocation, kParis);
    EXPECT_EQ(staying.recorder->deliveries[1].oldLocation, kLondon);
    EXPECT_EQ(staying.manager->location(), kParis);
    EXPECT_TRUE(idle.recorder->deliveries.empty());
}

TEST_F(LocationManagerTest, WithoutAProviderLocationServicesAreOff) {
    LocationManager::setProvider(nullptr);
    EXPECT_FALSE(LocationManager::locationServicesEnabled());
    EXPECT_EQ(LocationManager::authorizationStatus(), platform::AuthorizationStatus::notDetermined);
    Client client;
    client.manager->startUpdatingLocation();  // nothing to run, nothing breaks
    driver.runUntilIdle();
    EXPECT_TRUE(client.recorder->deliveries.empty());
}

TEST_F(LocationManagerTest, AProviderPutInPlaceTakesOverTheUpdates) {
    Client client;
    client.manager->startUpdatingLocation();
    const auto replacement = std::make_shared<platform::ScriptedLocationProvider>();
    // The swap alone stops the old provider and starts the new one, as the client is still
    // updating and does not call start again.
    LocationManager::setProvider(replacement);
    EXPECT_FALSE(provider->isRunning());
    EXPECT_TRUE(replacement->isRunning());
    replacement->deliver(kParis);
    driver.runUntilIdle();
    EXPECT_EQ(client.manager->location(), kParis);
}

TEST(FixedLocation, ParsesLatitudeCommaLongitude) {
    struct Case {
        const char* text;
        std::optional<platform::Coordinate> coordinate;
    };
    // Latitude may reach 90 and longitude 180 either way, ends included, so 90.1 and -180.5 fail.
    // The form is strict too: two plain numbers and one comma, with no leading space, third part,
    // nan or exponent, though 1e1 would be in range as 10.
    const Case cases[] = {
        {"51.5,-0.1", platform::Coordinate{51.5, -0.1}},
        {"-90,180", platform::Coordinate{-90, 180}},
        {"0,0", platform::Coordinate{0, 0}},
        {"90.1,0", std::nullopt},
        {"0,-180.5", std::nullopt},
        {"51.5", std::nullopt},
        {"51.5,", std::nullopt},
        {"51.5;-0.1", std::nullopt},
        {" 51.5,-0.1", std::nullopt},
        {"51.5,-0.1,3", std::nullopt},
        {"nan,0", std::nullopt},
        {"1e1,2", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::parseCoordinate(c.text), c.coordinate) << c.text;
    }
}

TEST_F(LocationManagerTest, AFixedPositionIsDeliveredOnceForEachStart) {
    const auto fixed = std::make_shared<platform::FixedLocationProvider>(kLondon.coordinate);
    LocationManager::setProvider(fixed);
    EXPECT_TRUE(LocationManager::locationServicesEnabled());
    EXPECT_EQ(LocationManager::authorizationStatus(), platform::AuthorizationStatus::authorized);
    Client client;
    client.manager->startUpdatingLocation();
    // A minute passes to show that the one fix is not repeated.
    driver.advance(60);
    ASSERT_EQ(client.recorder->deliveries.size(), 1u);
    const Location& fix = client.recorder->deliveries[0].newLocation;
    EXPECT_EQ(fix.coordinate, kLondon.coordinate);
    EXPECT_EQ(fix.horizontalAccuracy, platform::FixedLocationProvider::kAccuracy);
    // The fix carries the time of the start, so it lies 60 seconds behind the clock after the
    // advance.
    EXPECT_EQ(fix.timestamp, driver.now() - 60);

    // Stopped before its first fix: none comes, also after a quick restart.
    client.manager->stopUpdatingLocation();
    client.manager->startUpdatingLocation();
    client.manager->stopUpdatingLocation();
    driver.runUntilIdle();
    EXPECT_EQ(client.recorder->deliveries.size(), 1u);
    // A start that is left running gets a fix of its own, the second in all.
    client.manager->startUpdatingLocation();
    driver.runUntilIdle();
    EXPECT_EQ(client.recorder->deliveries.size(), 2u);
}

TEST(GeoClueAccuracy, LevelsForTheDesiredAccuracy) {
    struct Case {
        double metres;
        unsigned available, level;
    };
    // The level follows from the accuracy asked for and is capped by what is available: best gives
    // 8 when 8 is offered but 4 when only 4 is. Coarser wishes lower it, so 1000 m gives 5 and
    // 30000 m gives 1.
    const Case cases[] = {
        {platform::kLocationAccuracyBest, 8, 8},
        {platform::kLocationAccuracyBest, 4, 4},
        {10, 8, 8},
        {100, 8, 6},
        {1000, 8, 5},
        {3000, 8, 4},
        {30000, 8, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::GeoClueProvider::accuracyLevelFor(c.metres, c.available), c.level)
            << c.metres << " m";
    }
}

}  // namespace
