// The GeoClue client against a fake GeoClue on a private bus.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "platform/location/geoclue_provider.h"
#include "platform/location/location_manager.h"
#include "tests/support/loop_driver.h"
#include "tests/support/private_bus.h"

namespace {

using platform::AuthorizationStatus;
using platform::Location;
using platform::LocationManager;

constexpr const char* kClientPath = "/org/freedesktop/GeoClue2/Client/1";
constexpr const char* kClientInterface = "org.freedesktop.GeoClue2.Client";

// Keeps the new location of each update in order of arrival and ignores the old one.
class Recorder final : public platform::LocationManagerDelegate {
public:
    void locationManagerDidUpdateToLocation(LocationManager&, const Location& newLocation,
                                            const std::optional<Location>&) override {
        fixes.push_back(newLocation);
    }
    std::vector<Location> fixes;
};

// Wires a LocationManager to a GeoClueProvider that talks to a fake service on a private bus. A
// test calls startFake first, with the fake's JSON settings, unless it wants a bus without the
// service.
class GeoClueTest : public testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves out the test body, but TearDown still runs, with provider still null.
        if (!bus.available()) GTEST_SKIP() << bus.whyNot();
    }
    void TearDown() override {
        // The provider slot is static and outlives the test, so it is emptied here. The manager
        // goes first, so that it no longer asks for updates when the provider is taken away, and
        // the loop then works off what is still pending.
        manager.reset();
        LocationManager::setProvider(nullptr);
        provider.reset();
        driver.runUntilIdle();
    }

    void startFake(const std::string& parameters) {
        ASSERT_TRUE(bus.startFake(kxtest::fakesFolder() + "/geoclue.py",
                                  platform::GeoClueProvider::kServiceName, parameters));
        // A connection of the test's own, apart from the provider's, for asking the fake what it
        // has been told.
        test = bus.connect();
        provider = std::make_shared<platform::GeoClueProvider>(bus.connect(), "kestrix");
        LocationManager::setProvider(provider);
        manager->setDelegate(recorder);
    }
    // A property of the fake's client.
    platform::Variant clientProperty(const char* name) {
        auto reply = test->call({platform::GeoClueProvider::kServiceName, kClientPath,
                                 "org.freedesktop.DBus.Properties", "Get",
                                 g_variant_new("(ss)", kClientInterface, name), "(v)"});
        EXPECT_TRUE(std::holds_alternative<platform::Variant>(reply));
        GVariant* value = nullptr;
        // Get replies with a tuple holding a variant; the inner value comes out as a new reference
        // and is wrapped for the caller.
        g_variant_get(std::get<platform::Variant>(reply).get(), "(v)", &value);
        return platform::Variant(value);
    }
    bool clientActive() { return g_variant_get_boolean(clientProperty("Active").get()); }

    // Members are destroyed in reverse order, so the bus and the loop driver outlast the
    // connections, the provider and the manager.
    kxtest::PrivateBus bus;
    kxtest::LoopDriver driver;
    std::shared_ptr<platform::DbusConnection> test;
    std::shared_ptr<platform::GeoClueProvider> provider;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<LocationManager> manager = std::make_shared<LocationManager>();
};

TEST_F(GeoClueTest, AnAllowedClientDeliversFixesUntilItStops) {
    startFake(R"({"allowed": true, "available": 6, "latitude": 51.5, "longitude": -0.1,
                  "accuracy": 25.0})");
    EXPECT_TRUE(LocationManager::locationServicesEnabled());
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::notDetermined);
    manager->startUpdatingLocation();
    ASSERT_TRUE(driver.runUntil([&] { return !recorder->fixes.empty(); }));
    EXPECT_EQ(recorder->fixes[0].coordinate, (platform::Coordinate{51.5, -0.1}));
    EXPECT_EQ(recorder->fixes[0].horizontalAccuracy, 25.0);
    EXPECT_GT(recorder->fixes[0].timestamp, 1e9);
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::authorized);
    EXPECT_STREQ(g_variant_get_string(clientProperty("DesktopId").get(), nullptr), "kestrix");
    // The best that this GeoClue offers.
    EXPECT_EQ(g_variant_get_uint32(clientProperty("RequestedAccuracyLevel").get()), 6u);

    // Moves the fake's position through the test's own connection; the provider must report the
    // move as a second fix.
    ASSERT_FALSE(std::holds_alternative<platform::Error>(test->call(
        {platform::GeoClueProvider::kServiceName, "/org/freedesktop/GeoClue2/Manager",
         "org.freedesktop.DBus.Mock", "MoveTo", g_variant_new("(ddd)", 48.85, 2.35, 40.0)})));
    ASSERT_TRUE(driver.runUntil([&] { return recorder->fixes.size() == 2; }));
    EXPECT_EQ(recorder->fixes[1].coordinate, (platform::Coordinate{48.85, 2.35}));

    manager->stopUpdatingLocation();
    // The loop gets its turns before the fake is asked, so a stop still on its way can arrive.
    driver.runUntilIdle();
    EXPECT_FALSE(clientActive());
}

TEST_F(GeoClueTest, ARefusalMakesTheStatusDenied) {
    startFake(R"({"allowed": false})");
    manager->startUpdatingLocation();
    ASSERT_TRUE(driver.runUntil(
        [&] { return LocationManager::authorizationStatus() == AuthorizationStatus::denied; }));
    // Further turns give a stray fix the chance to arrive before the list is checked for being
    // empty.
    driver.runUntilIdle();
    EXPECT_TRUE(recorder->fixes.empty());
    EXPECT_FALSE(clientActive());
}

TEST_F(GeoClueTest, ServicesAreOffWithoutGeoClueOnTheBus) {
    // startFake is not called, so the fake is not on this bus; the next line covers having no
    // connection at all.
    EXPECT_FALSE(platform::GeoClueProvider(bus.connect(), "kestrix").servicesEnabled());
    EXPECT_FALSE(platform::GeoClueProvider(nullptr, "kestrix").servicesEnabled());
}

}  // namespace
