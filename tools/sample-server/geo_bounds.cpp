/*
 * Reads the area of a query from text and tests points against it, treating longitudes a full turn
 * apart as equal.
 */
#include "tools/sample-server/geo_bounds.h"

#include <array>
#include <charconv>
#include <cmath>

namespace sample {

bool GeoBounds::contains(GeoPoint point) const {
    if (point.latitude < south || point.latitude > north) return false;
    // A longitude stands for the same meridian 360 degrees either way.
    for (const double turn : {-360.0, 0.0, 360.0}) {
        const double longitude = point.longitude + turn;
        if (longitude >= west && longitude <= east) return true;
    }
    return false;
}

std::optional<GeoBounds> parseBounds(std::string_view text) {
    std::array<double, 4> values{};
    const char* next = text.data();
    const char* const end = text.data() + text.size();
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            if (next == end || *next != ',') return std::nullopt;
            ++next;
        }
        // from_chars takes no leading space or plus sign and fails on an empty field, but it does
        // read "inf" and "nan", hence the finite check.
        const auto [stop, error] = std::from_chars(next, end, values[i]);
        if (error != std::errc() || !std::isfinite(values[i])) return std::nullopt;
        next = stop;
    }
    if (next != end) return std::nullopt;
    return GeoBounds{values[0], values[1], values[2], values[3]};
}

}  // namespace sample
