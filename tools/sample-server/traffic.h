#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/sample-server/aircraft_identity.h"
#include "tools/sample-server/flight_plan.h"

namespace sample {

constexpr int kMaxAircraft = 50000;

// What one live-data row tells of an aircraft: its fixed facts and its latest report.
struct AircraftReport {
    const AircraftIdentity* identity;
    FlightState state;
    int64_t reportTime;  // seconds since 1970 on the server clock
};

// The synthetic traffic of one seed: a fixed set of aircraft, each flying its own round trip.
// Everything about aircraft i at time t follows from the seed, i and t alone.
class Traffic {
  public:
    // `aircraft` is clamped to 0 ... kMaxAircraft.
    Traffic(int aircraft, uint64_t seed);

    size_t size() const { return aircraft_.size(); }
    const AircraftIdentity& identity(size_t index) const { return aircraft_[index].identity; }
    std::optional<size_t> indexOf(std::string_view address) const;

    // The latest report at server time `time`. Aircraft report every few seconds (radar-sourced
    // ones once a minute), at whole seconds, so the report is at most one interval old.
    AircraftReport reportAt(size_t index, double time) const;

    // The track flown on the leg in progress at `time`, up to `time`, a point a minute.
    std::vector<TrackPoint> trackUntil(size_t index, double time) const;

  private:
    struct Aircraft {
        AircraftIdentity identity;
        FlightPlan plan;
        int64_t reportInterval;  // seconds
        int64_t reportPhase;     // seconds, below reportInterval
    };

    static Aircraft makeAircraft(uint64_t seed, uint32_t index);

    std::vector<Aircraft> aircraft_;
    std::unordered_map<std::string, size_t> indexByAddress_;
};

}  // namespace sample
