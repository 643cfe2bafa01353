/*
 * Builds a fleet from a seed once, then answers questions about a moment by calculation alone. The
 * constructor calls makeAircraft for index after index, which draws a type, a route, an identity,
 * a flight plan and a reporting rhythm. Nothing changes afterwards: reportAt rounds the time down
 * to the aircraft's last report second and asks the plan for the state then. Callers get an index
 * from indexOf or count up to size(), as the index is not range-checked.
 */
#include "tools/sample-server/traffic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sample {

namespace {

constexpr uint64_t kRouteDraws = 2;
constexpr uint64_t kFlightDraws = 3;
constexpr double kTrackSpacingSeconds = 60.0;

// The other end of the aircraft's route: an airport at a distance its class likes to fly, or
// the nearest one when none is.
const Airport& drawDestination(const Airport& home, const Performance& performance, Draws& draws) {
    std::vector<const Airport*> suitable;
    const Airport* nearest = nullptr;
    double nearestMetres = std::numeric_limits<double>::infinity();
    for (const Airport& airport : airports()) {
        // Home is recognised by its place in memory, so it must be an element of the list that
        // airports() gives, not a copy.
        if (&airport == &home) continue;
        const double metres =
            distanceMetres({home.latitude, home.longitude}, {airport.latitude, airport.longitude});
        if (metres >= performance.routeKm[0] * 1000 && metres <= performance.routeKm[1] * 1000) {
            suitable.push_back(&airport);
        }
        if (metres < nearestMetres) {
            nearestMetres = metres;
            nearest = &airport;
        }
    }
    if (suitable.empty()) return *nearest;
    return *suitable[static_cast<size_t>(draws.below(static_cast<int>(suitable.size())))];
}

}  // namespace

Traffic::Aircraft Traffic::makeAircraft(uint64_t seed, uint32_t index) {
    // The order of draws shapes the traffic: type, home, then destination. Moving one changes what
    // a given seed produces.
    Draws route(seed, index, kRouteDraws);
    const AircraftType& type = drawAircraftType(route);
    const Performance& flying = performance(type.kind);
    const auto all = airports();
    const Airport& home = all[static_cast<size_t>(route.below(static_cast<int>(all.size())))];
    const Airport& away = drawDestination(home, flying, route);

    Draws flight(seed, index, kFlightDraws);
    AircraftIdentity identity = drawIdentity(seed, index, type, home, away);
    // Taken before the identity is moved away below. The draw adds 0 to 12, so the interval is 4
    // to 16 seconds.
    const int64_t interval = identity.dataType == 1 ? 60 : 4 + flight.below(13);
    return Aircraft{.identity = std::move(identity),
                    .plan = FlightPlan(home, away, flying, flight),
                    .reportInterval = interval,
                    .reportPhase = flight.below(static_cast<int>(interval))};
}

Traffic::Traffic(int aircraft, uint64_t seed) {
    const int count = std::clamp(aircraft, 0, kMaxAircraft);
    aircraft_.reserve(static_cast<size_t>(count));
    indexByAddress_.reserve(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index) {
        aircraft_.push_back(makeAircraft(seed, static_cast<uint32_t>(index)));
        // If two aircraft share an address, emplace keeps the first, and the later one is
        // reachable by index alone.
        indexByAddress_.emplace(aircraft_.back().identity.address, aircraft_.size() - 1);
    }
}

std::optional<size_t> Traffic::indexOf(std::string_view address) const {
    const auto found = indexByAddress_.find(std::string(address));
    if (found == indexByAddress_.end()) return std::nullopt;
    return found->second;
}

AircraftReport Traffic::reportAt(size_t index, double time) const {
    const Aircraft& aircraft = aircraft_[index];
    const auto second = static_cast<int64_t>(std::floor(time));
    // With interval 10 and phase 3, time 25.7 gives second 25, remainder 2 and report time 23.
    // Before the phase the remainder is negative: second 1 gives -2, raised to 8, so the report
    // time is -7, not a future 3.
    int64_t sincePreviousReport = (second - aircraft.reportPhase) % aircraft.reportInterval;
    if (sincePreviousReport < 0) sincePreviousReport += aircraft.reportInterval;
    const int64_t reportTime = second - sincePreviousReport;
    // The identity pointer leads into aircraft_, so it must not outlive this Traffic.
    return {&aircraft.identity, aircraft.plan.stateAt(static_cast<double>(reportTime)), reportTime};
}

std::vector<TrackPoint> Traffic::trackUntil(size_t index, double time) const {
    return aircraft_[index].plan.trackUntil(time, kTrackSpacingSeconds);
}

}  // namespace sample
