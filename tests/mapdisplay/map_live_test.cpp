// The map screen against the sample data server over loopback: aircraft appear on both maps,
// move when a later reply moves them, and leave both maps when a reply no longer lists them.

#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "settings/ksSettingsManager.h"
#include "tests/mapdisplay/map_screen_fixture.h"
#include "tools/sample-server/sample_server.h"
#include "traffic/QUILPlane.h"
#include "traffic/data_server.h"
#include "traffic/ksLiveDataManager.h"

namespace {

constexpr double kStart = 1'750'000'000.0;

std::set<std::string> addressesOn(const platform::MapView& map) {
    std::set<std::string> addresses;
    for (const auto& annotation : map.annotations()) {
        if (auto* plane = dynamic_cast<QUILPlane*>(annotation.get()))
            addresses.insert(plane->adsHex());
    }
    return addresses;
}

TEST(MapLiveTest, AircraftAppearMoveAndVanish) {
    std::atomic<double> serverTime{kStart};
    const auto clock = [&] { return serverTime.load(); };
    // Two servers of one seed: the second lists the first 200 of the first one's 300 aircraft.
    sample::SampleServer busy({.aircraft = 300, .seed = 5, .clock = clock});
    sample::SampleServer quiet({.aircraft = 200, .seed = 5, .clock = clock});
    ASSERT_EQ(busy.start(), std::nullopt);
    ASSERT_EQ(quiet.start(), std::nullopt);

    kxtest::MapScreenFixture fixture;
    platform::setHttpTransport(nullptr);  // the real network, on loopback
    auto& settings = ksSettingsManager::sharedInstance();
    settings.setFAAData(1);
    settings.setMoveShips(0);
    setDataServerBaseAddress(busy.baseAddress());
    fixture.show();
    mapViewController& screen = *fixture.screen;
    screen.mapView()->setRegion({{20, 0}, {150, 360}}, false);
    auto& liveData = ksLiveDataManager::sharedInstance();

    const auto update = [&] {
        liveData.updateLiveDataFromServer();
        fixture.driver.runUntilIdle();  // the transfer, the parse and the data update
        fixture.driver.advance(2.0);    // feed steps
    };

    update();
    const auto backing = addressesOn(*screen.backingMapView());
    EXPECT_EQ(backing.size(), 300u);
    const auto visible = addressesOn(*screen.mapView());
    EXPECT_FALSE(visible.empty());
    for (const auto& address : visible)
        EXPECT_TRUE(backing.contains(address));

    const auto plane = liveData.getPlaneObject(busy.traffic().identity(0).address);
    ASSERT_TRUE(plane);
    const platform::Coordinate before = plane->coordinate();
    serverTime = kStart + 600;
    update();
    EXPECT_EQ(liveData.getPlaneObject(plane->adsHex()), plane);
    EXPECT_NE(plane->threadedCoordinate(), before);
    EXPECT_EQ(plane->coordinate(), plane->threadedCoordinate());  // the marker followed

    setDataServerBaseAddress(quiet.baseAddress());
    update();
    EXPECT_EQ(addressesOn(*screen.backingMapView()).size(), 200u);
    for (size_t i = 200; i < 300; ++i) {
        const std::string& gone = busy.traffic().identity(i).address;
        EXPECT_FALSE(addressesOn(*screen.mapView()).contains(gone)) << gone;
        EXPECT_FALSE(liveData.getPlaneObject(gone)) << gone;
    }
    setDataServerBaseAddress(kDefaultDataServerBaseAddress);
}

}  // namespace
