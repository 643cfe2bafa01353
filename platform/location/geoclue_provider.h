#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/dbus/dbus_connection.h"
#include "platform/foundation/dispatch.h"
#include "platform/location/location_provider.h"

namespace platform {

// The desktop's location service, GeoClue, over the system bus.
//
// Location services are on while the GeoClue service is on the bus (running or startable). The
// program is authorised once GeoClue has started its client, which it does when the desktop's
// agent allows it; refused when GeoClue denies the start; not determined until it answers. The
// client asks for the best accuracy that GeoClue offers, or for the level that the desired
// accuracy needs. GeoClue knows the program by its desktop id, the name of its .desktop file.
//
// The bus calls run in order on a serial queue of the provider's own, fixes are read there and
// handed to the main thread. Made with std::make_shared; otherwise main thread only.
class GeoClueProvider final : public LocationProvider,
                              public std::enable_shared_from_this<GeoClueProvider> {
public:
    static constexpr const char* kServiceName = "org.freedesktop.GeoClue2";

    // On the machine's system bus; services are off when it cannot be reached (logged).
    static std::shared_ptr<GeoClueProvider> onSystemBus(std::string desktopId);

    // On the given bus (a test's); null means no bus.
    GeoClueProvider(std::shared_ptr<DbusConnection> bus, std::string desktopId);
    ~GeoClueProvider() override;

    bool servicesEnabled() override;
    AuthorizationStatus authorizationStatus() override { return status_; }
    void startUpdates(double desiredAccuracy, FixHandler deliver) override;
    void stopUpdates() override;

    // GeoClue's accuracy level for a desired accuracy, given the best level it offers.
    static unsigned accuracyLevelFor(double desiredAccuracy, unsigned availableLevel);

private:
    // On the queue.
    bool makeClient();
    void requestAccuracy(double desiredAccuracy);
    void start();
    void readFix(const std::string& locationPath);

    const std::shared_ptr<DbusConnection> bus_;
    const std::string desktopId_;
    const std::shared_ptr<DispatchQueue> queue_;
    // Main thread.
    AuthorizationStatus status_ = AuthorizationStatus::notDetermined;
    FixHandler deliver_;
    bool running_ = false;
    // The queue's.
    std::optional<std::string> clientPath_;
    unsigned subscription_ = 0;
};

}  // namespace platform
