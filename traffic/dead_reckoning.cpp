#include "traffic/dead_reckoning.h"

#include <cmath>
#include <limits>

#include "traffic/geodesy.h"

namespace {

constexpr double kKnotsToMetresPerSecond = 0.514444444;
// Added to the age of every report: markers lead the reported position by five seconds of flight.
constexpr double kReportAgeAllowance = 5.0;
constexpr int kAltitudeFloor = 1000;
constexpr int kStrictAltitudeFloor = 10000;  // for reports of dataType 1
constexpr int kStrictDataType = 1;
constexpr int kSpeedFloor = 130;  // knots

// A number read as an integer: truncated toward zero. Values beyond int's range saturate and NaN
// reads as 0, so a wild value from the feed still compares sensibly instead of being undefined.
int integerValue(double value) {
    using limits = std::numeric_limits<int>;
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(limits::min())) return limits::min();
    if (value >= static_cast<double>(limits::max())) return limits::max();
    return static_cast<int>(value);
}

bool isStationary(const PlaneReport& report) {
    const int altitude = integerValue(report.altitude);
    const bool strict = integerValue(report.dataType) == kStrictDataType;
    return (strict && altitude < kStrictAltitudeFloor) || altitude < kAltitudeFloor ||
           integerValue(report.speed) < kSpeedFloor;
}

}  // namespace

double deadReckoningDistance(const PlaneReport& report, double now, double serverClockOffset) {
    const double serverNow = now - serverClockOffset;
    const double elapsed = (serverNow - report.mtime) + kReportAgeAllowance;
    const double metresPerSecond =
        isStationary(report) ? 0.0 : report.speed * kKnotsToMetresPerSecond;
    return metresPerSecond * elapsed;
}

platform::Coordinate deadReckonedCoordinate(const PlaneReport& report, double now,
                                            double serverClockOffset) {
    const platform::Coordinate start{report.lat, report.lon};
    const platform::Coordinate destination =
        newLocationAtDistance(start, deadReckoningDistance(report, now, serverClockOffset),
                              report.heading * kDegreesToRadians);
    return destination.isValid() ? destination : start;
}
