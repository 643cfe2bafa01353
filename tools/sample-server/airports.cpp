/*
 * Holds the constant list of airports and hands it out as a read-only view. The ICAO codes do more
 * than name the airports: their leading letters select the airline, registration pattern and
 * regional squawk of aircraft based there.
 */
#include "tools/sample-server/airports.h"

#include <array>

namespace sample {

namespace {

constexpr std::array kAirports{
    // Europe
    Airport{"EGLL", "LHR", 51.4700, -0.4543},
    Airport{"EGKK", "LGW", 51.1481, -0.1903},
    Airport{"LFPG", "CDG", 49.0097, 2.5479},
    Airport{"EHAM", "AMS", 52.3105, 4.7683},
    Airport{"EDDF", "FRA", 50.0379, 8.5622},
    Airport{"EDDM", "MUC", 48.3538, 11.7861},
    Airport{"LEMD", "MAD", 40.4983, -3.5676},
    Airport{"LEBL", "BCN", 41.2974, 2.0833},
    Airport{"LIRF", "FCO", 41.8003, 12.2389},
    Airport{"LSZH", "ZRH", 47.4582, 8.5555},
    Airport{"EIDW", "DUB", 53.4213, -6.2701},
    Airport{"EKCH", "CPH", 55.6180, 12.6508},
    Airport{"ESSA", "ARN", 59.6498, 17.9238},
    Airport{"LTFM", "IST", 41.2753, 28.7519},
    Airport{"UUEE", "SVO", 55.9726, 37.4146},
    // Middle East and Africa
    Airport{"OMDB", "DXB", 25.2532, 55.3657},
    Airport{"OTHH", "DOH", 25.2731, 51.6081},
    Airport{"HECA", "CAI", 30.1219, 31.4056},
    Airport{"FAOR", "JNB", -26.1392, 28.2460},
    // Asia and Oceania
    Airport{"VIDP", "DEL", 28.5562, 77.1000},
    Airport{"VABB", "BOM", 19.0896, 72.8656},
    Airport{"WSSS", "SIN", 1.3644, 103.9915},
    Airport{"VHHH", "HKG", 22.3080, 113.9185},
    Airport{"ZBAA", "PEK", 40.0799, 116.6031},
    Airport{"ZSPD", "PVG", 31.1443, 121.8083},
    Airport{"RJTT", "HND", 35.5494, 139.7798},
    Airport{"RJAA", "NRT", 35.7720, 140.3929},
    Airport{"RKSI", "ICN", 37.4602, 126.4407},
    Airport{"YSSY", "SYD", -33.9399, 151.1753},
    Airport{"YMML", "MEL", -37.6690, 144.8410},
    Airport{"NZAA", "AKL", -37.0082, 174.7850},
    // The Americas
    Airport{"KJFK", "JFK", 40.6413, -73.7781},
    Airport{"KEWR", "EWR", 40.6895, -74.1745},
    Airport{"KBOS", "BOS", 42.3656, -71.0096},
    Airport{"KORD", "ORD", 41.9742, -87.9073},
    Airport{"KATL", "ATL", 33.6407, -84.4277},
    Airport{"KDFW", "DFW", 32.8998, -97.0403},
    Airport{"KDEN", "DEN", 39.8561, -104.6737},
    Airport{"KLAX", "LAX", 33.9416, -118.4085},
    Airport{"KSFO", "SFO", 37.6213, -122.3790},
    Airport{"KSEA", "SEA", 47.4502, -122.3088},
    Airport{"KMIA", "MIA", 25.7959, -80.2870},
    Airport{"PHNL", "HNL", 21.3187, -157.9225},
    Airport{"CYYZ", "YYZ", 43.6777, -79.6248},
    Airport{"CYVR", "YVR", 49.1967, -123.1815},
    Airport{"MMMX", "MEX", 19.4361, -99.0719},
    Airport{"SBGR", "GRU", -23.4356, -46.4731},
    Airport{"SAEZ", "EZE", -34.8222, -58.5358},
};

}  // namespace

// The view refers to constant data that lasts for the whole run, so callers may keep pointers to
// its entries.
std::span<const Airport> airports() {
    return kAirports;
}

}  // namespace sample
