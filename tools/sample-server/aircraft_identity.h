#pragma once

#include <cstdint>
#include <string>

#include "tools/sample-server/aircraft_types.h"
#include "tools/sample-server/airports.h"

namespace sample {

// The fixed facts of one aircraft: what the live-data rows carry besides its position and the
// report values.
struct AircraftIdentity {
    std::string address;  // six lowercase hexadecimal digits, unique in the traffic
    const AircraftType* type;
    std::string registration;        // sometimes empty
    std::string flightNumber;        // sometimes empty
    std::string actualFlightNumber;  // often empty, sometimes one or two characters
    std::string squawk;              // four octal digits
    int dataType;                    // 0, or 1 for delayed radar-sourced reports
    bool showsRoute;                 // whether its rows give the route text
};

// The aircraft address of index `index` (below 2^24) for a seed: a bijection of the 24-bit
// numbers, so addresses never repeat within one seed.
std::string aircraftAddress(uint64_t seed, uint32_t index);

// Registration, flight numbers and squawk suit the aircraft's type and its home airport; the data
// type depends on whether either end of its route lies in the United States.
AircraftIdentity drawIdentity(uint64_t seed, uint32_t index, const AircraftType& type,
                              const Airport& home, const Airport& away);

}  // namespace sample
