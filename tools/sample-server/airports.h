#pragma once

#include <span>
#include <string_view>

namespace sample {

// A major airport the synthetic traffic flies between: its four-letter and three-letter codes
// (routes are written with one or the other) and its reference point in degrees.
struct Airport {
    std::string_view icao;
    std::string_view iata;
    double latitude;
    double longitude;
};

// A few dozen of the world's busiest airports, spread over every continent so that traffic
// crosses oceans, the poles' approaches and the 180th meridian.
std::span<const Airport> airports();

}  // namespace sample
