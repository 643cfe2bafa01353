/*
 * Parses a coordinate from text, and acts as a location service that reports one constant
 * position. A start queues a single delivery on the main queue, and the running flag and start
 * number decide on its arrival whether it is still due.
 */
#include "platform/location/fixed_location_provider.h"

#include <charconv>
#include <cmath>

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"

namespace platform {
namespace {

std::optional<double> degreesIn(std::string_view text) {
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // Parsing stops at the first character that does not fit, so the end check refuses "51.5N" and
    // "1e5"; the last check refuses "inf" and "nan", which do parse.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<Coordinate> parseCoordinate(std::string_view text) {
    // Splits at the first comma; a second one stays in the longitude part and fails there.
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto latitude = degreesIn(text.substr(0, comma));
    const auto longitude = degreesIn(text.substr(comma + 1));
    if (!latitude || !longitude) return std::nullopt;
    const Coordinate coordinate{*latitude, *longitude};
    if (!coordinate.isValid()) return std::nullopt;
    return coordinate;
}

void FixedLocationProvider::startUpdates(double, FixHandler deliver) {
    // A start while running is ignored, its handler included.
    if (running_) return;
    running_ = true;
    // Start, stop and start within one turn queue deliveries 1 and 2; the count is then 2, so only
    // the second goes out.
    const unsigned start = ++startCount_;
    DispatchQueue::main()->async([weak = weak_from_this(), start, deliver = std::move(deliver)] {
        const auto self = weak.lock();
        // Stopped, or stopped and started again, before the first fix: this one is not due.
        if (!self || !self->running_ || start != self->startCount_) return;
        deliver({self->coordinate_, kAccuracy, clock().now()});
    });
}

void FixedLocationProvider::stopUpdates() {
    running_ = false;
}

}  // namespace platform
