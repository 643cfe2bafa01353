#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "settings/ksSettingsManager.h"
#include "platform/foundation/notification_center.h"
#include "tests/mapdisplay/map_screen_fixture.h"
#include "tests/traffic/plane_rows.h"
#include "traffic/QUILPlane.h"
#include "traffic/ksLiveDataManager.h"
#include "traffic/traffic_notifications.h"

namespace kxtest {

// The map screen shown over the equator (a view 2 degrees of longitude wide, zoom level 7),
// with the aircraft table filled through the live-data parse and records placed on the visible
// map by hand. Aircraft do not move by dead reckoning unless a test says so.
class MapTraffic {
public:
    static constexpr platform::CoordinateRegion kRegion{{0.0, 10.0}, {2.0, 2.0}};

    explicit MapTraffic(const char* model = "iPhone4,1", double scale = 1.0)
        : fixture(scale, model) {
        settings.setMoveShips(0);
        settings.setHistLine(0);
        settings.setFollowPlane(0);
        liveData.setMainBoundsArray(std::nullopt);
        // The end of a parse (its removals among it) announces itself on the global queue.
        platform::NotificationCenter::defaultCenter().addObserver(
            kLiveDataJsonUpdatedNotification, nullptr,
            platform::NotificationCenter::Delivery::postingThread,
            [this](const platform::Notification&) {
                ++parsesEnded_;
                parsesEnded_.notify_all();
            },
            this);
        fixture.show();
        showRegion(kRegion);
    }
    ~MapTraffic() {
        platform::NotificationCenter::defaultCenter().removeObservers(this);
        settings.setMoveShips(saved.moveShips);
        settings.setHistLine(saved.histLine);
        settings.setFollowPlane(saved.followPlane);
        liveData.setMainBoundsArray(std::nullopt);
    }
    MapTraffic(const MapTraffic&) = delete;
    MapTraffic& operator=(const MapTraffic&) = delete;

    void showRegion(const platform::CoordinateRegion& region) {
        screen.mapView()->setRegion(region, false);
        fixture.driver.runUntilIdle();
    }

    // Hands the table a full reply listing aircraft at these positions and waits for the parse
    // to end, without running the main queue: the table is current when this returns, the data
    // update has not been applied yet.
    std::vector<std::shared_ptr<QUILPlane>> parseTable(
        const std::vector<platform::Coordinate>& at) {
        std::vector<std::pair<std::string, platform::Json>> members;
        for (size_t i = 0; i < at.size(); ++i) {
            members.emplace_back(address(i), row({.lat = at[i].latitude, .lon = at[i].longitude}));
        }
        liveData.setMainDictionary(platform::Json::object(members));
        const uint64_t ended = parsesEnded_;
        liveData.parseLiveData(false, true);
        parsesEnded_.wait(ended);
        std::vector<std::shared_ptr<QUILPlane>> planes;
        for (size_t i = 0; i < at.size(); ++i)
            planes.push_back(liveData.getPlaneObject(address(i)));
        return planes;
    }

    // The same, then runs everything that follows (the data update among it).
    std::vector<std::shared_ptr<QUILPlane>> loadTable(const std::vector<platform::Coordinate>& at) {
        auto planes = parseTable(at);
        fixture.driver.runUntilIdle();
        return planes;
    }

    // A record that the table does not hold, its marker at `at`, shown on the visible map.
    std::shared_ptr<QUILPlane> showLoose(platform::Coordinate at) {
        auto plane =
            std::make_shared<QUILPlane>("loose" + std::to_string(loose++),
                                        PlaneRow(row({.lat = at.latitude, .lon = at.longitude})));
        plane->setUp();
        plane->setAddedAsAnnotation(true);
        screen.mapView()->addAnnotation(plane);
        return plane;
    }

    bool onVisibleMap(const std::shared_ptr<QUILPlane>& plane) const {
        return std::ranges::count(screen.mapView()->annotations(), plane) == 1;
    }
    bool onBackingMap(const std::shared_ptr<QUILPlane>& plane) const {
        return std::ranges::count(screen.backingMapView()->annotations(), plane) == 1;
    }
    size_t shownIn(const platform::MapRect& rect) const {
        return screen.mapView()->annotationsInMapRect(rect).size();
    }
    // The data server answers the latest track request with `reply`, and what follows runs.
    void answerLatestTrackRequest(const std::string& reply) {
        auto& transport = *fixture.transport;
        for (size_t i = transport.requestCount(); i-- > 0;) {
            if (transport.request(i).url().find("planeFlightPath.php") == std::string::npos)
                continue;
            transport.respondWithJson(i, reply);
            break;
        }
        fixture.driver.runUntilIdle();
    }
    size_t planeRequests() const {
        size_t count = 0;
        for (size_t i = 0; i < fixture.transport->requestCount(); ++i) {
            count +=
                fixture.transport->request(i).url().find("planeUpdateFAA.php") != std::string::npos;
        }
        return count;
    }

    MapScreenFixture fixture;
    mapViewController& screen = *fixture.screen;
    ksSettingsManager& settings = ksSettingsManager::sharedInstance();
    ksLiveDataManager& liveData = ksLiveDataManager::sharedInstance();

private:
    // Addresses differ from one screen to the next, so that no record carries state over from
    // an earlier case.
    std::string address(size_t i) const {
        return "t" + std::to_string(run) + "-" + std::to_string(i);
    }

    struct Saved {
        int moveShips, histLine, followPlane;
    };
    const Saved saved{settings.MoveShips(), settings.HistLine(), settings.FollowPlane()};
    static inline int runs = 0;
    const int run = ++runs;
    int loose = 0;
    std::atomic<uint64_t> parsesEnded_ = 0;
};

// Positions on a rows x columns lattice whose north-west point is `northWest`, `step` degrees
// apart in latitude (southward) and longitude (eastward).
inline std::vector<platform::Coordinate> lattice(platform::Coordinate northWest, int rows,
                                                 int columns, platform::CoordinateSpan step) {
    std::vector<platform::Coordinate> points;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            points.push_back({northWest.latitude - r * step.latitudeDelta,
                              northWest.longitude + c * step.longitudeDelta});
        }
    }
    return points;
}

}  // namespace kxtest
