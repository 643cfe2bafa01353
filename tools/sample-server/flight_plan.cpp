/*
 * Turns two airports into an endless round trip and works out where the aircraft is at a given
 * time. Construction makes all the random draws, first for the two legs and then for the starting
 * phase; afterwards nothing changes. Questions about a time go through legAt, which gives a leg
 * and the seconds since it began, and then stateOnLeg, which turns those into a position. Tracks
 * use the same path, so the last point of a track agrees with the state at that time.
 */
#include "tools/sample-server/flight_plan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sample {

namespace {

constexpr double kMetresPerDegreeLatitude = 111320.0;
constexpr double kStandSpreadMetres = 1200.0;

// A parking stand near the airport's reference point, so aircraft on the ground do not all
// stand on the same spot.
GeoPoint drawStand(const Airport& airport, Draws& draws) {
    const double north = draws.between(-kStandSpreadMetres, kStandSpreadMetres);
    const double east = draws.between(-kStandSpreadMetres, kStandSpreadMetres);
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is 55660 m,
    // half a degree of latitude. Without this the stands would bunch up east to west at high
    // latitudes.
    const double metresPerDegreeLongitude =
        kMetresPerDegreeLatitude * std::cos(airport.latitude * std::numbers::pi / 180.0);
    return {airport.latitude + north / kMetresPerDegreeLatitude,
            airport.longitude + east / metresPerDegreeLongitude};
}

}  // namespace

// The integral of speedAt. Speed changes linearly in climb and descent, so distance is quadratic
// there. Lifting off at 70 m/s and reaching 230 after 600 s covers 70 * 600 + 160 * 600 / 2 =
// 90000 m, the same as the average of 150 m/s over 600 s, so the pieces join without a jump.
double FlightPlan::Airborne::distanceAt(double t) const {
    const double gain = cruiseSpeed - liftOffSpeed;
    if (t < climbSeconds) return liftOffSpeed * t + gain * t * t / (2 * climbSeconds);
    const double climbed = (liftOffSpeed + cruiseSpeed) / 2 * climbSeconds;
    if (t < climbSeconds + cruiseSeconds) return climbed + cruiseSpeed * (t - climbSeconds);
    // Capped so that a time at or just past touch-down, after rounding too, gives the end of the
    // arc and not a point beyond it.
    const double descending = std::min(t - climbSeconds - cruiseSeconds, descentSeconds);
    return climbed + cruiseSpeed * cruiseSeconds + cruiseSpeed * descending -
           gain * descending * descending / (2 * descentSeconds);
}

// Has to stay the derivative of distanceAt: if only one of the two profiles changes, the reported
// speed no longer matches the movement.
double FlightPlan::Airborne::speedAt(double t) const {
    const double gain = cruiseSpeed - liftOffSpeed;
    if (t < climbSeconds) return liftOffSpeed + gain * t / climbSeconds;
    if (t < climbSeconds + cruiseSeconds) return cruiseSpeed;
    const double descending = std::min(t - climbSeconds - cruiseSeconds, descentSeconds);
    return cruiseSpeed - gain * descending / descentSeconds;
}

double FlightPlan::Airborne::altitudeAt(double t) const {
    if (t < climbSeconds) return peakFeet * t / climbSeconds;
    if (t < climbSeconds + cruiseSeconds) return peakFeet;
    const double descending = std::min(t - climbSeconds - cruiseSeconds, descentSeconds);
    return peakFeet * (1.0 - descending / descentSeconds);
}

// The braces evaluate their members in the order written, so that order is also the order of the
// draws, and moving one changes the traffic of a seed. The leg keeps pointers to both airports,
// which must therefore outlive the plan.
FlightPlan::Leg FlightPlan::makeLeg(const Airport& from, const Airport& to,
                                    const Performance& performance, double cruiseKnots,
                                    double cruiseFeet, Draws& draws) {
    Leg leg{.from = &from,
            .to = &to,
            .arc = GreatCircleArc({from.latitude, from.longitude}, {to.latitude, to.longitude}),
            .departureStand = drawStand(from, draws),
            .arrivalStand = drawStand(to, draws),
            .taxiOutSeconds = draws.between(3, 10) * 60,
            .taxiInSeconds = draws.between(2, 7) * 60,
            .parkedSeconds =
                draws.between(performance.groundMinutes[0], performance.groundMinutes[1]) * 60,
            .taxiKnots = draws.between(6, 20),
            .airborne = {}};

    Airborne& air = leg.airborne;
    air.liftOffSpeed = performance.liftOffKnots * kMetresPerKnotSecond;
    air.cruiseSpeed = cruiseKnots * kMetresPerKnotSecond;
    air.climbSeconds = performance.climbMinutes * 60;
    air.descentSeconds = air.climbSeconds * 1.2;
    air.peakFeet = cruiseFeet;
    // A leg too short to reach cruise climbs at the same rate part of the way up, and descends
    // from there at once.
    const double averageRampSpeed = (air.liftOffSpeed + air.cruiseSpeed) / 2;
    // Climb and descent run between the same two speeds, so one average serves for both.
    const double rampMetres = averageRampSpeed * (air.climbSeconds + air.descentSeconds);
    const double length = leg.arc.lengthMetres();
    if (length < rampMetres) {
        // Scaling both times by one factor makes the flown distance equal the arc's length. With
        // 200 km of ramps on a 150 km leg the factor is 0.75: a 20 minute climb takes 15 and a
        // 36000 ft peak becomes 27000. The speeds are not scaled, so cruise speed is still touched
        // at the top.
        const double part = length / rampMetres;
        air.climbSeconds *= part;
        air.descentSeconds *= part;
        air.peakFeet *= part;
        air.cruiseSeconds = 0;
    } else {
        air.cruiseSeconds = (length - rampMetres) / air.cruiseSpeed;
    }
    return leg;
}

std::array<FlightPlan::Leg, 2> FlightPlan::makeLegs(const Airport& home, const Airport& away,
                                                    const Performance& performance, Draws& draws) {
    // One statement per draw: the order of draws, and so the traffic of a seed, must not
    // depend on the compiler's order of evaluating arguments.
    const double outboundKnots =
        draws.between(performance.cruiseKnots[0], performance.cruiseKnots[1]);
    const double outboundFeet = draws.between(performance.cruiseFeet[0], performance.cruiseFeet[1]);
    Leg outbound = makeLeg(home, away, performance, outboundKnots, outboundFeet, draws);
    const double returnKnots =
        draws.between(performance.cruiseKnots[0], performance.cruiseKnots[1]);
    const double returnFeet = draws.between(performance.cruiseFeet[0], performance.cruiseFeet[1]);
    Leg inbound = makeLeg(away, home, performance, returnKnots, returnFeet, draws);
    return {outbound, inbound};
}

// Members are initialised in the order they are declared, and each one here reads the one before
// it, so the declarations in the class must keep this order.
FlightPlan::FlightPlan(const Airport& home, const Airport& away, const Performance& performance,
                       Draws& draws)
    : legs_(makeLegs(home, away, performance, draws)),
      cycleSeconds_(legs_[0].seconds() + legs_[1].seconds()),
      phaseSeconds_(draws.between(0, cycleSeconds_)) {}

// Wraps the time into one round trip. With legs of 5000 and 6000 s and a phase of 3000, time 4000
// gives 7000, which is 2000 s into the second leg; time 9000 gives 12000, which wraps to 1000 s
// into the first. The result points into this plan.
FlightPlan::LegTime FlightPlan::legAt(double time) const {
    double phase = std::fmod(time + phaseSeconds_, cycleSeconds_);
    // fmod keeps the sign of its first argument, so times before zero need one cycle added.
    if (phase < 0) phase += cycleSeconds_;
    if (phase < legs_[0].seconds()) return {&legs_[0], phase};
    return {&legs_[1], phase - legs_[0].seconds()};
}

FlightState FlightPlan::stateOnLeg(const Leg& leg, double sinceStart) {
    if (sinceStart < leg.taxiOutSeconds) {
        return {leg.departureStand, 0, leg.arc.at(0).heading, leg.taxiKnots, leg.from, leg.to};
    }
    // Touch-down itself counts as airborne, so that moment gives the end of the arc and not the
    // stand; trackUntil relies on this for its touch-down point.
    if (sinceStart <= leg.landingTime()) {
        const double t = sinceStart - leg.taxiOutSeconds;
        const ArcPosition where = leg.arc.at(leg.airborne.distanceAt(t));
        return {where.point,   leg.airborne.altitudeAt(t),
                where.heading, leg.airborne.speedAt(t) / kMetresPerKnotSecond,
                leg.from,      leg.to};
    }
    const double arrivalHeading = leg.arc.at(leg.arc.lengthMetres()).heading;
    const double speed = sinceStart < leg.parkingTime() ? leg.taxiKnots : 0.0;
    return {leg.arrivalStand, 0, arrivalHeading, speed, leg.from, leg.to};
}

FlightState FlightPlan::stateAt(double time) const {
    const LegTime now = legAt(time);
    return stateOnLeg(*now.leg, now.sinceStart);
}

// The spacing must be positive, or the loop would not end. With lift-off at 300 s, landing at
// 4000, a spacing of 1000 and 3500 s flown, the points are at 0, 300, 1300, 2300, 3300 and 3500.
// During taxi-out the track is the departure stand twice.
std::vector<TrackPoint> FlightPlan::trackUntil(double time, double spacingSeconds) const {
    const LegTime now = legAt(time);
    const Leg& leg = *now.leg;
    const double end = std::min(now.sinceStart, leg.parkingTime());

    std::vector<TrackPoint> track;
    const auto add = [&](double sinceStart) {
        const FlightState state = stateOnLeg(leg, sinceStart);
        track.push_back({state.position, state.altitudeFeet});
    };
    add(0);
    // Strictly less, so that neither touch-down nor the end is added twice.
    for (double t = leg.taxiOutSeconds; t < std::min(end, leg.landingTime()); t += spacingSeconds) {
        add(t);
    }
    if (leg.landingTime() < end) add(leg.landingTime());
    add(end);
    return track;
}

}  // namespace sample
