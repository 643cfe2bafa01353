/*
 * Exercises a simulated fleet of aircraft through its addresses, reports, flight phases and
 * tracks, and through the reply rendered for a given count, seed and time. A Traffic is built from
 * a count and a seed and then asked about one aircraft index at one moment. Times are passed in
 * around a fixed instant, so no test here reads a clock or shares state with another. The
 * spherical helpers compute distance and bearing from positions alone, which gives the motion
 * tests a yardstick apart from the speed and heading being judged.
 */
#include "tools/sample-server/traffic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "tools/sample-server/replies.h"

namespace {

// A whole number of seconds, so that kTime + 0.75 below still lies within second kTime.
constexpr double kTime = 1700000000.0;
constexpr double kRadians = std::numbers::pi / 180.0;

double metresBetween(sample::GeoPoint a, sample::GeoPoint b) {
    const double dLat = (b.latitude - a.latitude) * kRadians;
    const double dLon = (b.longitude - a.longitude) * kRadians;
    // Haversine formula. The squared sine of half the longitude difference is the same for
    // differences a full turn apart, so pairs on either side of the 180th meridian need no special
    // case.
    const double h = std::pow(std::sin(dLat / 2), 2) + std::cos(a.latitude * kRadians) *
                                                           std::cos(b.latitude * kRadians) *
                                                           std::pow(std::sin(dLon / 2), 2);
    // The radius is in metres and the earth is taken as a sphere; one degree of latitude comes to
    // about 111,195 m.
    return 2 * 6371008.8 * std::asin(std::sqrt(h));
}

double bearingBetween(sample::GeoPoint a, sample::GeoPoint b) {
    const double lat1 = a.latitude * kRadians;
    const double lat2 = b.latitude * kRadians;
    const double dLon = (b.longitude - a.longitude) * kRadians;
    const double y = std::sin(dLon) * std::cos(lat2);
    const double x =
        std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon);
    // atan2 gives -180 to 180 degrees; adding a turn before fmod maps it to a compass bearing, so
    // -90 becomes 270.
    return std::fmod(std::atan2(y, x) / kRadians + 360.0, 360.0);
}

double angleBetween(double a, double b) {
    // Takes the shorter way round, from 0 to 180. For 350 and 10: 340 + 540 = 880, which leaves
    // 160 after fmod, and 160 - 180 has the magnitude 20.
    const double difference = std::fabs(std::fmod(a - b + 540.0, 360.0) - 180.0);
    return difference;
}

TEST(TrafficTest, RepliesArePureFunctionsOfSeedAndTime) {
    const std::string reply = sample::renderGlobalReply(2000, 7, kTime);
    EXPECT_EQ(reply, sample::renderGlobalReply(2000, 7, kTime));
    EXPECT_NE(reply, sample::renderGlobalReply(2000, 8, kTime));
    EXPECT_NE(reply, sample::renderGlobalReply(2000, 7, kTime + 60));
}

TEST(TrafficTest, AddressesAreUniqueSixLowercaseHexDigits) {
    // The largest fleet is used because repeated addresses are likeliest there.
    const sample::Traffic traffic(sample::kMaxAircraft, 3);
    ASSERT_EQ(traffic.size(), static_cast<size_t>(sample::kMaxAircraft));
    std::set<std::string> seen;
    for (size_t i = 0; i < traffic.size(); ++i) {
        const std::string& address = traffic.identity(i).address;
        ASSERT_EQ(address.size(), 6u) << address;
        ASSERT_EQ(address.find_first_not_of("0123456789abcdef"), std::string::npos) << address;
        ASSERT_TRUE(seen.insert(address).second) << "repeated " << address;
        ASSERT_EQ(traffic.indexOf(address), i);
    }
    // The right length but not hexadecimal, so it can match no address; the lookup must answer
    // nullopt, not some index.
    EXPECT_EQ(traffic.indexOf("zzzzzz"), std::nullopt);
}

TEST(TrafficTest, ReportsAreMadeAtWholeSecondsWithinAMinute) {
    const sample::Traffic traffic(3000, 5);
    for (size_t i = 0; i < traffic.size(); ++i) {
        const auto report = traffic.reportAt(i, kTime + 0.75);
        // A time rounded up from the .75 would fail here.
        ASSERT_LE(static_cast<double>(report.reportTime), kTime);
        ASSERT_GE(static_cast<double>(report.reportTime), kTime - 60);
        // Within the second of the report, and until the next one, nothing changes.
        const auto again = traffic.reportAt(i, static_cast<double>(report.reportTime) + 0.5);
        ASSERT_EQ(again.reportTime, report.reportTime);
        ASSERT_EQ(again.state.position.latitude, report.state.position.latitude);
        ASSERT_EQ(again.state.position.longitude, report.state.position.longitude);
    }
}

// Consecutive reports of an aircraft in the air agree with its heading and speed, so a client
// dead-reckoning along them lands near the next report.
TEST(TrafficTest, AircraftInTheAirMoveAlongTheirHeadingAtTheirSpeed) {
    const sample::Traffic traffic(3000, 11);
    int checked = 0;
    for (size_t i = 0; i < traffic.size(); ++i) {
        const auto before = traffic.reportAt(i, kTime);
        const auto after = traffic.reportAt(i, kTime + 120);
        // With reports at most a minute old, queries 120 s apart yield reports 60 to 180 s apart.
        const double seconds = static_cast<double>(after.reportTime - before.reportTime);
        // Cruising on the same leg: the speed is steady, so distance is speed times time.
        if (before.state.altitudeFeet < 10000 ||
            after.state.altitudeFeet != before.state.altitudeFeet ||
            before.state.from != after.state.from || seconds <= 0) {
            continue;
        }
        const double metres = metresBetween(before.state.position, after.state.position);
        // A knot is 1852 m an hour: 450 knots is 231.5 m/s, or 27,780 m in 120 s, where the one
        // per cent tolerance allows about 278 m.
        EXPECT_NEAR(metres, before.state.speedKnots * 1852.0 / 3600.0 * seconds, metres * 0.01)
            << traffic.identity(i).address;
        EXPECT_LT(angleBetween(bearingBetween(before.state.position, after.state.position),
                               before.state.heading),
                  2.0)
            << traffic.identity(i).address;
        ++checked;
    }
    // Without this the test would pass even if the filter above skipped the whole fleet.
    EXPECT_GT(checked, 500);
}

TEST(TrafficTest, FlightPhasesAreConsistent) {
    const sample::Traffic traffic(5000, 13);
    int parked = 0, taxiing = 0, slowInTheAir = 0, cruising = 0, radarSourced = 0;
    for (size_t i = 0; i < traffic.size(); ++i) {
        const auto state = traffic.reportAt(i, kTime).state;
        SCOPED_TRACE(traffic.identity(i).address);
        ASSERT_GE(state.position.latitude, -90.0);
        ASSERT_LE(state.position.latitude, 90.0);
        ASSERT_GE(state.position.longitude, -180.0);
        ASSERT_LE(state.position.longitude, 180.0);
        ASSERT_GE(state.heading, 0.0);
        ASSERT_LT(state.heading, 360.0);
        // Altitude zero is what marks an aircraft as on the ground; speed then separates parked
        // from taxiing.
        if (state.altitudeFeet == 0) {
            ASSERT_LE(state.speedKnots, 20.0) << "fast on the ground";
            state.speedKnots == 0 ? ++parked : ++taxiing;
        } else {
            ASSERT_GE(state.speedKnots, 30.0) << "slower than lift-off in the air";
            ASSERT_LE(state.altitudeFeet, 45000.0);
            // Below 130 knots deadReckoningDistance gives zero, so these aircraft are airborne yet
            // stand still for a client.
            if (state.speedKnots < 130) ++slowInTheAir;
            if (state.altitudeFeet > 30000) ++cruising;
        }
        // Sums the field itself, which is a count as long as dataType is 0 or 1.
        radarSourced += traffic.identity(i).dataType;
    }
    // Enough of every kind for a client's tests to meet them all.
    EXPECT_GT(parked, 100);
    EXPECT_GT(taxiing, 20);
    EXPECT_GT(slowInTheAir, 20);
    EXPECT_GT(cruising, 1000);
    EXPECT_GT(radarSourced, 100);
    EXPECT_LT(radarSourced, 1000);
}

TEST(TrafficTest, TracksRunFromTheStandToTheCurrentPosition) {
    const sample::Traffic traffic(500, 17);
    for (size_t i = 0; i < traffic.size(); ++i) {
        SCOPED_TRACE(traffic.identity(i).address);
        const auto report = traffic.reportAt(i, kTime);
        // Ending the track at the report's own second lets its last point be compared with the
        // report exactly.
        const auto track = traffic.trackUntil(i, static_cast<double>(report.reportTime));
        ASSERT_GE(track.size(), 2u);
        EXPECT_EQ(track.front().altitudeFeet, 0);
        EXPECT_LT(metresBetween(track.front().position,
                                {report.state.from->latitude, report.state.from->longitude}),
                  2000.0);
        EXPECT_EQ(track.back().position.latitude, report.state.position.latitude);
        EXPECT_EQ(track.back().position.longitude, report.state.position.longitude);
        EXPECT_EQ(track.back().altitudeFeet, report.state.altitudeFeet);
        // A point a minute at no more than 520 knots, and the step from stand to runway.
        for (size_t p = 1; p < track.size(); ++p) {
            // 520 knots for a minute is about 16,050 m, which leaves nearly 2 km for the step to
            // the runway.
            ASSERT_LT(metresBetween(track[p - 1].position, track[p].position), 18000.0) << p;
        }
    }
}

}  // namespace
