#include "app/desktop_services.h"

#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/location/fixed_location_provider.h"
#include "platform/location/geoclue_provider.h"
#include "platform/location/location_manager.h"

namespace {

std::optional<platform::Coordinate> configuredLocation() {
    const auto text = platform::UserDefaults::standard().stringForKey(kFixedLocationKey);
    if (!text) return std::nullopt;
    const auto coordinate = platform::parseCoordinate(*text);
    if (!coordinate) {
        platform::log(std::string("Ignoring the setting ") + kFixedLocationKey + " '" + *text +
                      "': not LAT,LON in degrees");
    }
    return coordinate;
}

}  // namespace

void installDesktopServices(const std::optional<platform::Coordinate>& location) {
    const auto fixed = location ? location : configuredLocation();
    if (fixed) {
        platform::LocationManager::setProvider(
            std::make_shared<platform::FixedLocationProvider>(*fixed));
    } else {
        // GeoClue knows the program by the name of its .desktop file.
        platform::LocationManager::setProvider(platform::GeoClueProvider::onSystemBus(
            std::string(platform::Bundle::main().executableName)));
    }
}
