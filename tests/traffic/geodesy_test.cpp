/*
 * Compares newLocationAtDistance, which takes a start in degrees, a distance in metres and a
 * bearing in radians, with GeographicLib's answer for the same input. Random and hand-picked paths
 * check accuracy to a millimetre. The later tests fix behaviour that callers can depend on:
 * longitudes left unwrapped, the slight scaling from the angle factors, negative distances, and a
 * defined outcome for extreme or non-finite input.
 */
#include "traffic/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "tests/traffic/geodesic_oracle.h"

namespace {

using platform::Coordinate;

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMillimetre = 1e-3;

// How far the routine's destination lies from the oracle's, in metres.
double errorMetres(Coordinate start, double distance, double bearing) {
    // The output factor must be undone before comparing: at 51.5 N it alone shifts the answer by
    // about 7 m, thousands of times the tolerance.
    const Coordinate actual =
        oracle::inTrueDegrees(newLocationAtDistance(start, distance, bearing));
    return oracle::metresBetween(actual, oracle::destination(start, distance, bearing));
}

TEST(Geodesy, AgreesWithGeographicLibOverRandomCases) {
    // The fixed seed repeats the same engine sequence on each run, but the distributions may map
    // it differently in another standard library, which is why a failure prints its full input.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> latitude(-90.0, 90.0);
    std::uniform_real_distribution<double> longitude(-180.0, 180.0);
    std::uniform_real_distribution<double> bearing(-kPi, kPi);
    // Up to half way round the world, either way along the bearing.
    std::uniform_real_distribution<double> distance(-2.0e7, 2.0e7);
    for (int i = 0; i < 20000; ++i) {
        // Braces evaluate left to right, so latitude is drawn before longitude. Reordering any of
        // these draws changes the cases.
        const Coordinate start{latitude(random), longitude(random)};
        const double s = distance(random);
        const double alpha = bearing(random);
        ASSERT_LT(errorMetres(start, s, alpha), kMillimetre)
            << "case " << i << ": from " << start.latitude << ", " << start.longitude << " " << s
            << " m at " << alpha << " rad";
    }
}

TEST(Geodesy, AgreesWithGeographicLibOnSpecialPaths) {
    struct Case {
        const char* what;
        Coordinate start;
        double distance;
        double bearing;
    };
    // The polar start is about 1.1 km from the pole, so 5000 m passes over it. Half a meridian is
    // about 20,004 km, so the antipode case stops roughly 1 km short of it.
    const Case cases[] = {
        {"along the equator", {0.0, 10.0}, 1.0e6, kPi / 2},
        {"along a meridian", {-30.0, 45.0}, 1.0e6, 0.0},
        {"over the north pole", {89.99, 10.0}, 5000.0, 0.0},
        {"from the south pole", {-90.0, 0.0}, 1.0e5, 1.0},
        {"a short hop at cruise speed", {51.5, -0.1}, 1028.888888, 1.2},
        {"to the antipode", {20.0, 30.0}, 2.0003e7, 0.0},
        {"once round the world", {10.0, 10.0}, 4.0e7, 0.7},
    };
    for (const auto& c : cases) {
        EXPECT_LT(errorMetres(c.start, c.distance, c.bearing), kMillimetre) << c.what;
    }
}

TEST(Geodesy, CrossingThe180thMeridianLeavesTheLongitudeUnwrapped) {
    struct Case {
        Coordinate start;
        double bearing;
    };
    const Case cases[] = {{{0.0, 179.99}, kPi / 2}, {{-40.0, -179.99}, -kPi / 2}};
    for (const auto& c : cases) {
        // At the equator 5000 m is about 0.045 degrees, which takes 179.99 to about 180.035.
        const Coordinate actual = newLocationAtDistance(c.start, 5000.0, c.bearing);
        EXPECT_GT(std::abs(actual.longitude), 180.0) << c.start.longitude;
        // deadReckonedCoordinate falls back to the report when the destination is invalid, so
        // wrapping the longitude here would change what it returns near this meridian.
        EXPECT_FALSE(actual.isValid()) << c.start.longitude;
        // The oracle unrolls its longitude too, so the degrees compare directly.
        const Coordinate expected = oracle::destination(c.start, 5000.0, c.bearing);
        const Coordinate actualInTrueDegrees = oracle::inTrueDegrees(actual);
        EXPECT_NEAR(actualInTrueDegrees.longitude, expected.longitude, 1e-9) << c.start.longitude;
        EXPECT_NEAR(actualInTrueDegrees.latitude, expected.latitude, 1e-9) << c.start.longitude;
    }
}

TEST(Geodesy, ZeroDistanceGivesTheStartScaledByTheAngleFactors) {
    // The two factors are not exact inverses; their product falls short of 1 by about 1.3 parts in
    // a million.
    constexpr double kScale = kDegreesToRadians * kRadiansToDegrees;
    // An exact comparison, because other tests repeat this literal in their expected positions.
    ASSERT_EQ(kScale, 0.9999987094739651);
    struct Case {
        Coordinate start;
        double bearing;
    };
    const Case cases[] = {
        {{51.5, 100.0}, 0.0},  {{51.5, 100.0}, 2.0},  {{-33.9, -151.2}, kPi},
        {{0.0, 0.0}, kPi / 2}, {{89.9, 179.9}, -1.0}, {{-90.0, -180.0}, 0.3},
    };
    for (const auto& c : cases) {
        const Coordinate actual = newLocationAtDistance(c.start, 0.0, c.bearing);
        EXPECT_NEAR(actual.latitude, c.start.latitude * kScale, 1e-12) << c.start.latitude;
        EXPECT_NEAR(actual.longitude, c.start.longitude * kScale, 1e-12) << c.start.longitude;
    }

    const Coordinate scaled = newLocationAtDistance({51.5, 100.0}, 0.0, 0.0);
    EXPECT_NEAR(scaled.longitude, 99.99987, 5e-6);
    // Both points are given longitude 100, so the distance measures the latitude shift alone: 51.5
    // * 1.29e-6 is about 6.6e-5 degrees, or 7.4 m.
    const double metresSouth = oracle::metresBetween({51.5, 100.0}, {scaled.latitude, 100.0});
    EXPECT_NEAR(metresSouth, 7.4, 0.05);
    // The distance above carries no sign, so the direction is checked separately.
    EXPECT_LT(scaled.latitude, 51.5);
}

TEST(Geodesy, NegativeDistanceGoesBackAlongTheBearing) {
    struct Case {
        Coordinate start;
        double distance;
        double bearing;
    };
    const Case cases[] = {
        {{51.5, -0.1}, 1028.888888, 1.2},
        {{-10.0, 120.0}, 2.5e6, 0.0},
        {{70.0, -20.0}, 8.0e5, 4.0},
    };
    for (const auto& c : cases) {
        const Coordinate backwards = newLocationAtDistance(c.start, -c.distance, c.bearing);
        // Adding half a turn takes some bearings past pi, and 4.0 past a full turn, so this also
        // needs the routine to accept bearings outside one turn.
        const Coordinate turnedRound = newLocationAtDistance(c.start, c.distance, c.bearing + kPi);
        // Both answers carry the same output factor, so they can be compared without undoing it.
        EXPECT_LT(oracle::metresBetween(backwards, turnedRound), kMillimetre) << c.distance;
        // Rules out a routine that ignores the distance, since two answers at the start would
        // agree with each other.
        EXPECT_GT(oracle::metresBetween(backwards, c.start), c.distance * 0.99) << c.distance;
    }
}

TEST(Geodesy, AbsurdInputEndsWithADefinedAnswer) {
    struct Case {
        const char* what;
        Coordinate start;
        double distance;
        double bearing;
        bool finite;  // else the answer is not a valid coordinate
    };
    // A report time of zero gives distances of this order: 1.7e9 s at 400 knots is about 3.5e11 m.
    const Case cases[] = {
        // At this sigma (about 20,000 radians) one step of the floating-point spacing is larger
        // than the refinement's tolerance, so only the pass bound ends it.
        {"sigma that never settles", {0.0, 0.0}, 1.3e11, 195 * kDegreesToRadians, true},
        {"a report from 1970", {40.0, -75.0}, 3.6e11, 1.0, true},
        {"largest double", {40.0, -75.0}, std::numeric_limits<double>::max(), 1.0, true},
        {"infinite distance", {40.0, -75.0}, kInf, 1.0, false},
        {"minus infinite distance", {40.0, -75.0}, -kInf, 1.0, false},
        {"NaN distance", {40.0, -75.0}, kNaN, 1.0, false},
        {"NaN bearing", {40.0, -75.0}, 1000.0, kNaN, false},
        {"infinite bearing", {40.0, -75.0}, 1000.0, kInf, false},
        {"NaN latitude", {kNaN, -75.0}, 1000.0, 1.0, false},
        {"infinite longitude", {40.0, kInf}, 1000.0, 1.0, false},
    };
    for (const auto& c : cases) {
        const Coordinate actual = newLocationAtDistance(c.start, c.distance, c.bearing);
        if (c.finite) {
            EXPECT_TRUE(std::isfinite(actual.latitude)) << c.what;
            // Latitude must stay within its range, but longitude need only be finite, since it is
            // left unwrapped and may span many turns.
            EXPECT_LE(std::abs(actual.latitude), 90.0) << c.what;
            EXPECT_TRUE(std::isfinite(actual.longitude)) << c.what;
        } else {
            EXPECT_FALSE(actual.isValid()) << c.what;
        }
    }
}

}  // namespace
