#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tools/sample-server/faults.h"
#include "tools/sample-server/geo_bounds.h"
#include "tools/sample-server/traffic.h"

namespace sample {

// Which airport codes the route texts use: the query's routetype "IATA" or anything else.
enum class RouteCodes { Icao, Iata };

// What a live-data query asks for.
struct PlanesQuery {
    RouteCodes routeCodes = RouteCodes::Icao;
    std::optional<GeoBounds> bounds{};  // every aircraft when absent
    bool includeRadarSourced = true;    // the query's FAA value: 0 leaves out data type 1
};

// {"planes": {address: [type, route, registration, flight number, latitude, longitude,
// altitude, heading, speed, report time, squawk, data type, actual flight number], ...}}:
// texts as JSON texts, latitude and longitude with five decimals, the rest as integers.
// Honours the ShortRows, NumbersAsText and MissingMember faults.
std::string renderPlanesReply(const Traffic& traffic, double serverTime, const PlanesQuery& query,
                              BodyFault fault = BodyFault::None);

// The global reply for `aircraft` aircraft of `seed` at `serverTime`, as the server sends it:
// for benchmarks and fixtures that need a realistic reply without running the server.
std::string renderGlobalReply(int aircraft, uint64_t seed, double serverTime);

// {"servertime": seconds since 1970, with up to three decimals}. Honours the NumbersAsText
// and MissingMember faults.
std::string renderServerTimeReply(double serverTime, BodyFault fault = BodyFault::None);

// {"path": [[latitude, longitude, height in feet], ...]}. Honours the ShortRows, NumbersAsText
// and MissingMember faults.
std::string renderPathReply(std::span<const TrackPoint> track, BodyFault fault = BodyFault::None);

}  // namespace sample
