#pragma once

#include "platform/map/geometry.h"

// The values of an aircraft's last report that dead reckoning reads, as the record holds them.
// Altitude, speed and dataType are also read as integers (truncated toward zero) for the floors
// below which an aircraft counts as stationary.
struct PlaneReport {
    double lat = 0.0;       // degrees
    double lon = 0.0;       // degrees
    double altitude = 0.0;  // stationary below 1000, or below 10000 when dataType is 1
    double heading = 0.0;   // degrees clockwise from north
    double speed = 0.0;     // knots; stationary below 130
    double mtime = 0.0;     // report time, seconds since 1970 on the server's clock
    double dataType = 0.0;  // kind of report as the feed gives it
};

// Metres flown since the report at the local time `now` (seconds since 1970, with fraction), given
// the server clock offset (seconds, local clock minus server clock; 0 before the first clock
// reply): the reported speed times the report's age on the server's clock plus five seconds. Zero
// for a stationary aircraft; negative when the report time lies more than five seconds ahead of
// the server's clock.
double deadReckoningDistance(const PlaneReport& report, double now, double serverClockOffset);

// Where the aircraft should stand at `now`: the report position carried that distance along the
// heading. A stationary aircraft gets the destination of a zero distance, which is the report
// position scaled by the angle factors (see geodesy.h). When the destination is not a valid
// coordinate (across the 180th meridian, or NaN from wild input) the report position itself is
// returned, unscaled. Pure; any thread.
platform::Coordinate deadReckonedCoordinate(const PlaneReport& report, double now,
                                            double serverClockOffset);
