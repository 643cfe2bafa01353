#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/location/location_provider.h"

namespace platform {

// "LAT,LON" in decimal degrees ("51.5,-0.1"), a valid coordinate; nullopt for anything else.
std::optional<Coordinate> parseCoordinate(std::string_view text);

// A device that stands at one place: location services on, the program authorised, and each
// start of the updates delivers that position once, on the next turn of the main loop, as a
// service does with its first fix. For the demo, and for machines without a location service.
// Made with std::make_shared.
class FixedLocationProvider final : public LocationProvider,
                                    public std::enable_shared_from_this<FixedLocationProvider> {
public:
    // The accuracy the position is given with, in metres.
    static constexpr double kAccuracy = 10.0;

    explicit FixedLocationProvider(Coordinate coordinate) : coordinate_(coordinate) {}

    bool servicesEnabled() override { return true; }
    AuthorizationStatus authorizationStatus() override { return AuthorizationStatus::authorized; }
    void startUpdates(double desiredAccuracy, FixHandler deliver) override;
    void stopUpdates() override;

private:
    const Coordinate coordinate_;
    bool running_ = false;
    unsigned startCount_ = 0;  // tells a start's delivery from a later start's
};

}  // namespace platform
