#pragma once

#include <string>

#include "platform/foundation/json_value.h"

namespace kxtest {

// A reply row as the data server sends one, with the values a test usually cares about.
struct RowValues {
    std::string type = "B738";
    std::string reg = "G-ABCD";
    std::string flightNo = "BA123";
    double lat = 51.47;
    double lon = -0.45;
    int altitude = 35000;
    int heading = 90;
    int speed = 450;
    double mtime = 1'700'000'000;
    std::string actualFlightNo = "";
    int dataType = 0;
};

inline platform::Json row(const RowValues& v = {}) {
    return platform::Json::array({v.type, "EGLL-KJFK", v.reg, v.flightNo, v.lat, v.lon, v.altitude,
                                  v.heading, v.speed, v.mtime, "7000", v.dataType,
                                  v.actualFlightNo});
}

}  // namespace kxtest
