#pragma once

#include <array>
#include <vector>

#include "tools/sample-server/aircraft_types.h"
#include "tools/sample-server/airports.h"
#include "tools/sample-server/draws.h"
#include "tools/sample-server/great_circle.h"

namespace sample {

// Where an aircraft is at one moment and what a report of it then says.
struct FlightState {
    GeoPoint position;
    double altitudeFeet;
    double heading;  // degrees clockwise from north
    double speedKnots;
    const Airport* from;  // the leg being flown, parked time after it included
    const Airport* to;
};

struct TrackPoint {
    GeoPoint position;
    double altitudeFeet;
};

// A round trip between two airports flown over and over. Each leg taxis out from a stand, lifts
// off, climbs at a steady rate while it speeds up to cruise, cruises, descends while it slows
// down, taxis in to a stand and parks there until the next leg. The state is a pure function of
// the time, so two questions about the same moment get the same answer.
class FlightPlan {
  public:
    FlightPlan(const Airport& home, const Airport& away, const Performance& performance,
               Draws& draws);

    FlightState stateAt(double time) const;

    // The track of the leg being flown at `time`, from leaving its stand up to `time`: the
    // stand, lift-off, a point every `spacingSeconds` in the air, touch-down and the arrival
    // stand, each as far as `time` reaches, and the position at `time` last.
    std::vector<TrackPoint> trackUntil(double time, double spacingSeconds) const;

  private:
    // Speeds in metres per second, times in seconds from lift-off.
    struct Airborne {
        double liftOffSpeed;
        double cruiseSpeed;
        double climbSeconds;
        double cruiseSeconds;
        double descentSeconds;
        double peakFeet;

        double seconds() const { return climbSeconds + cruiseSeconds + descentSeconds; }
        double distanceAt(double t) const;
        double speedAt(double t) const;
        double altitudeAt(double t) const;
    };

    struct Leg {
        const Airport* from;
        const Airport* to;
        GreatCircleArc arc;
        GeoPoint departureStand;
        GeoPoint arrivalStand;
        double taxiOutSeconds;
        double taxiInSeconds;
        double parkedSeconds;
        double taxiKnots;
        Airborne airborne;

        double landingTime() const { return taxiOutSeconds + airborne.seconds(); }
        double parkingTime() const { return landingTime() + taxiInSeconds; }
        double seconds() const { return parkingTime() + parkedSeconds; }
    };

    struct LegTime {
        const Leg* leg;
        double sinceStart;
    };

    static std::array<Leg, 2> makeLegs(const Airport& home, const Airport& away,
                                       const Performance& performance, Draws& draws);
    static Leg makeLeg(const Airport& from, const Airport& to, const Performance& performance,
                       double cruiseKnots, double cruiseFeet, Draws& draws);
    LegTime legAt(double time) const;
    static FlightState stateOnLeg(const Leg& leg, double sinceStart);

    std::array<Leg, 2> legs_;
    double cycleSeconds_;
    double phaseSeconds_;  // where in the round trip the aircraft is at time 0
};

}  // namespace sample
