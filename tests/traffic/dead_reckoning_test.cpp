/*
 * Pins down how an aircraft's last report is carried forward to the present, first as a distance
 * in metres and then as a coordinate. The reports are variations of one cruising baseline, and the
 * local time and clock offset are plain arguments, so the tests need no clock. Distances are
 * compared with worked-out products, and the moving coordinate with the geodesic oracle. The
 * remaining tests cover a stationary aircraft and a destination that is not a valid coordinate.
 */
#include "traffic/dead_reckoning.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/traffic/geodesic_oracle.h"
#include "traffic/geodesy.h"

namespace {

using platform::Coordinate;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kReportTime = 1.7e9;
// Rounded to nine decimals, and the expected distances depend on it: 1852 / 3600 in full would
// shift 1028.888888 by about 9e-7 m, far beyond the tolerance of about 2e-9 m.
constexpr double kKnot = 0.514444444;  // metres per second

// An airliner at cruise, heading east, reported at kReportTime.
PlaneReport cruising() {
    PlaneReport report;
    report.lat = 51.5;
    report.lon = -0.1;
    report.altitude = 35000;
    report.heading = 90;
    report.speed = 400;
    report.mtime = kReportTime;
    report.dataType = 0;
    return report;
}

// Works on a copy, so the baseline stays as it was. The parameters are doubles so that fractions,
// NaN and huge values reach the code under test.
PlaneReport with(PlaneReport report, double altitude, double speed, double dataType) {
    report.altitude = altitude;
    report.speed = speed;
    report.dataType = dataType;
    return report;
}

// The flight time is now - offset - mtime + 5 seconds. With now = t + 40 and offset 30 the
// server's time is t + 10, so the aircraft has flown 15 s; with now = t - 10 and no offset it is
// -5 s, hence the negative distance.
TEST(DeadReckoningDistance, FollowsTheFloorsAndTheServerClock) {
    struct Case {
        const char* what;
        PlaneReport report;
        double now;
        // Local clock minus server clock, in seconds.
        double offset;
        double metres;
    };
    const PlaneReport base = cruising();
    const double t = kReportTime;
    const Case cases[] = {
        {"reported at the server's current time: five seconds of flight", base, t, 0, 1028.888888},
        {"10 s old, local clock 30 s ahead of the server", base, t + 40, 30, 400 * kKnot * 15},
        {"10 s old, local clock 20 s behind the server", base, t - 10, -20, 400 * kKnot * 15},
        {"no clock reply yet: the local clock stands for the server's", base, t + 10, 0,
         400 * kKnot * 15},
        {"report 10 s ahead of the server: backwards", base, t - 10, 0, -1028.888888},
        {"speed 129.9 reads as 129", with(base, 35000, 129.9, 0), t, 0, 0},
        {"speed 130 moves", with(base, 35000, 130, 0), t, 0, 130 * kKnot * 5},
        {"altitude 999.9 reads as 999", with(base, 999.9, 400, 0), t, 0, 0},
        {"altitude 1000 moves", with(base, 1000, 400, 0), t, 0, 400 * kKnot * 5},
        {"dataType 1 below 10000", with(base, 9999, 400, 1), t, 0, 0},
        {"dataType 1 at 10000 and speed 130", with(base, 10000, 130, 1), t, 0, 130 * kKnot * 5},
        {"dataType 0 at 5000 and speed 200", with(base, 5000, 200, 0), t, 0, 200 * kKnot * 5},
        {"dataType 1.5 reads as 1", with(base, 5000, 200, 1.5), t, 0, 0},
        {"dataType 2 is not strict", with(base, 5000, 200, 2), t, 0, 200 * kKnot * 5},
        {"negative altitude", with(base, -500, 400, 0), t, 0, 0},
        {"NaN altitude reads as 0", with(base, kNaN, 400, 0), t, 0, 0},
        {"NaN speed reads as 0", with(base, 35000, kNaN, 0), t, 0, 0},
        {"speed beyond int's range still moves", with(base, 35000, 1e12, 0), t, 0,
         1e12 * kKnot * 5},
        {"altitude beyond int's range still moves", with(base, 1e12, 400, 0), t, 0,
         400 * kKnot * 5},
    };
    for (const auto& c : cases) {
        // The relative part serves distances as large as 2.6e12 m, the absolute part the cases
        // that expect zero.
        EXPECT_NEAR(deadReckoningDistance(c.report, c.now, c.offset), c.metres,
                    std::abs(c.metres) * 1e-12 + 1e-9)
            << c.what;
    }
}

TEST(DeadReckonedCoordinate, CarriesTheReportAlongItsHeading) {
    const PlaneReport report = cruising();
    const Coordinate actual = deadReckonedCoordinate(report, kReportTime, 0);
    const Coordinate expected =
        oracle::destination({report.lat, report.lon}, 1028.888888, 90 * kDegreesToRadians);
    EXPECT_LT(oracle::metresBetween(oracle::inTrueDegrees(actual), expected), 1e-3);
    EXPECT_GT(actual.longitude, report.lon);
}

TEST(DeadReckonedCoordinate, StationaryAircraftStandsAtItsScaledReportPosition) {
    PlaneReport report = with(cruising(), 0, 0, 0);
    report.lat = 51.5;
    report.lon = 100.0;
    for (const double heading : {0.0, 45.0, 271.0}) {
        report.heading = heading;
        // Ten minutes after the report, to show that age moves nothing once the aircraft is below
        // the floors; the headings show the same for direction.
        const Coordinate actual = deadReckonedCoordinate(report, kReportTime + 600, 0);
        EXPECT_NEAR(actual.latitude, 51.5 * 0.9999987094739651, 1e-12) << heading;
        EXPECT_NEAR(actual.longitude, 100.0 * 0.9999987094739651, 1e-12) << heading;
    }
}

TEST(DeadReckonedCoordinate, InvalidDestinationFallsBackToTheUnscaledReport) {
    struct Case {
        const char* what;
        double lon;
        double heading;
        double mtime;
    };
    // On the equator 1028.9 m is about 0.0092 degrees, so a start at 179.9999 ends near 180.009,
    // outside the valid range. A NaN report time makes the distance NaN instead.
    const Case cases[] = {
        {"east across the 180th meridian", 179.9999, 90, kReportTime},
        {"west across the 180th meridian", -179.9999, 270, kReportTime},
        {"report time NaN", 10.0, 90, kNaN},
    };
    for (const auto& c : cases) {
        PlaneReport report = cruising();
        report.lat = 0.0;
        report.lon = c.lon;
        report.heading = c.heading;
        report.mtime = c.mtime;
        // Compared exactly: the fallback must be the reported position itself, without the angle
        // factors' scaling.
        EXPECT_EQ(deadReckonedCoordinate(report, kReportTime, 0), (Coordinate{0.0, c.lon}))
            << c.what;
    }
}

}  // namespace
