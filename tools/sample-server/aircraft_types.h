#pragma once

#include <span>
#include <string_view>

#include "tools/sample-server/draws.h"

namespace sample {

// What kind of flying an aircraft type does; it fixes speeds, heights and route lengths.
enum class AircraftClass {
    Widebody,
    Narrowbody,
    RegionalJet,
    Turboprop,
    BusinessJet,
    LightAircraft,
    Helicopter,
    Glider,
};

struct AircraftType {
    std::string_view designator;
    AircraftClass kind;
    int weight;  // how common the type is in the traffic, relative to the others
};

// How a class of aircraft flies. Ranges are [low, high] and each aircraft draws its own value.
struct Performance {
    double cruiseKnots[2];
    double cruiseFeet[2];
    double liftOffKnots;      // speed at lift-off and touch-down
    double climbMinutes;      // lift-off to cruise; descent takes a fifth longer
    double routeKm[2];        // preferred great-circle length of a leg
    double groundMinutes[2];  // parked between legs
    bool airline;             // flies under an airline flight number
};

// Type designators of every marker family the map knows, by whole designator and by
// three-letter prefix, plus a few real designators it does not know (drawn as the generic
// marker).
std::span<const AircraftType> aircraftTypes();

// One type, chosen by weight.
const AircraftType& drawAircraftType(Draws& draws);

const Performance& performance(AircraftClass kind);

}  // namespace sample
