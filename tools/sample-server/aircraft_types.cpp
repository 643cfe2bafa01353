/*
 * Holds the table of aircraft types with their relative frequency, and a second table saying how
 * each class of aircraft flies. A caller draws a type by weight and then uses its class to look up
 * speeds, heights, route lengths and whether it flies for an airline. The two tables are joined
 * only by the numeric value of AircraftClass. Both are constants fixed at compile time, so the
 * references and the span given out stay valid for the whole run and there is no state to set up.
 */
#include "tools/sample-server/aircraft_types.h"

#include <array>
#include <numeric>

namespace sample {

namespace {

using enum AircraftClass;

// The weights are relative and need not add up to a round number. They now sum to 407, so B738
// with its 60 makes up about 15 in 100 of the traffic. The order of the rows does not change how
// common a type is, but it decides which type a given random number selects, so moving, adding or
// reweighting a row changes the traffic that an existing seed produces.
constexpr std::array kTypes{
    // Designators the map recognises by their first three letters.
    AircraftType{"B738", Narrowbody, 60},
    AircraftType{"B737", Narrowbody, 20},
    AircraftType{"B739", Narrowbody, 10},
    AircraftType{"B744", Widebody, 6},
    AircraftType{"B748", Widebody, 4},
    AircraftType{"B752", Narrowbody, 5},
    AircraftType{"B753", Narrowbody, 2},
    AircraftType{"B763", Widebody, 6},
    AircraftType{"B764", Widebody, 2},
    AircraftType{"B77W", Widebody, 12},
    AircraftType{"B772", Widebody, 5},
    AircraftType{"B788", Widebody, 6},
    AircraftType{"B789", Widebody, 8},
    AircraftType{"A306", Widebody, 2},
    AircraftType{"A319", Narrowbody, 15},
    AircraftType{"A318", Narrowbody, 2},
    AircraftType{"A320", Narrowbody, 50},
    AircraftType{"A321", Narrowbody, 25},
    AircraftType{"A332", Widebody, 6},
    AircraftType{"A333", Widebody, 8},
    AircraftType{"A343", Widebody, 2},
    AircraftType{"A346", Widebody, 1},
    AircraftType{"A388", Widebody, 4},
    AircraftType{"DH8D", Turboprop, 8},
    AircraftType{"DH8C", Turboprop, 2},
    AircraftType{"EC25", Helicopter, 1},
    AircraftType{"EC55", Helicopter, 1},
    AircraftType{"C56X", BusinessJet, 3},
    // Designators the map recognises whole.
    AircraftType{"C17", Widebody, 1},
    AircraftType{"BE1", LightAircraft, 1},
    AircraftType{"BE2", LightAircraft, 1},
    AircraftType{"BE5", LightAircraft, 1},
    AircraftType{"BE6", LightAircraft, 1},
    AircraftType{"BE9", LightAircraft, 1},
    AircraftType{"SF34", Turboprop, 4},
    AircraftType{"P28A", LightAircraft, 3},
    AircraftType{"B350", Turboprop, 2},
    AircraftType{"P026T", LightAircraft, 1},
    AircraftType{"P68", LightAircraft, 1},
    AircraftType{"P27", LightAircraft, 1},
    AircraftType{"P30", LightAircraft, 1},
    AircraftType{"P31", LightAircraft, 1},
    AircraftType{"P34", LightAircraft, 1},
    AircraftType{"P44", LightAircraft, 1},
    AircraftType{"SW3", Turboprop, 1},
    AircraftType{"C441", Turboprop, 1},
    AircraftType{"S76", Helicopter, 2},
    AircraftType{"S92", Helicopter, 1},
    AircraftType{"RJ85", RegionalJet, 2},
    AircraftType{"RJ1H", RegionalJet, 2},
    AircraftType{"DC10", Widebody, 1},
    AircraftType{"MD11", Widebody, 2},
    AircraftType{"MD10", Widebody, 1},
    AircraftType{"MD88", Narrowbody, 2},
    AircraftType{"F70", RegionalJet, 1},
    AircraftType{"F100", RegionalJet, 1},
    AircraftType{"C172", LightAircraft, 6},
    AircraftType{"C152", LightAircraft, 3},
    AircraftType{"C195", LightAircraft, 1},
    AircraftType{"C206", LightAircraft, 2},
    AircraftType{"GLF5", BusinessJet, 2},
    AircraftType{"GLF4", BusinessJet, 2},
    AircraftType{"F900", BusinessJet, 1},
    AircraftType{"LJ35", BusinessJet, 1},
    AircraftType{"LJ31", BusinessJet, 1},
    AircraftType{"LJ40", BusinessJet, 1},
    AircraftType{"LJ45", BusinessJet, 2},
    AircraftType{"LJ55", BusinessJet, 1},
    AircraftType{"LJ60", BusinessJet, 1},
    AircraftType{"E190", RegionalJet, 8},
    AircraftType{"E6", Narrowbody, 1},
    AircraftType{"E6B", Narrowbody, 1},
    AircraftType{"C25A", BusinessJet, 2},
    AircraftType{"C650", BusinessJet, 1},
    AircraftType{"C525", BusinessJet, 2},
    AircraftType{"TBM8", LightAircraft, 1},
    AircraftType{"SR22", LightAircraft, 3},
    AircraftType{"AA5", LightAircraft, 1},
    AircraftType{"PC12", Turboprop, 2},
    AircraftType{"DG15", LightAircraft, 1},
    AircraftType{"M20P", LightAircraft, 1},
    AircraftType{"P210", LightAircraft, 1},
    AircraftType{"P28R", LightAircraft, 1},
    AircraftType{"P46T", LightAircraft, 1},
    AircraftType{"PA24", LightAircraft, 1},
    AircraftType{"PA32", LightAircraft, 1},
    AircraftType{"PA36", LightAircraft, 1},
    AircraftType{"PA46", LightAircraft, 1},
    AircraftType{"SR20", LightAircraft, 1},
    AircraftType{"GLID", Glider, 2},
    // Real designators the map does not know.
    AircraftType{"A20N", Narrowbody, 10},
    AircraftType{"B38M", Narrowbody, 8},
    AircraftType{"E75L", RegionalJet, 4},
    AircraftType{"CRJ9", RegionalJet, 4},
    AircraftType{"AT76", Turboprop, 4},
    AircraftType{"BE20", Turboprop, 2},
    AircraftType{"C208", LightAircraft, 2},
};

// Computed from the table, so it follows each change of a row or weight. drawAircraftType relies
// on this sum being exact and on no weight being negative. A type of weight 0 would stay in the
// list but never be drawn.
constexpr int kTotalWeight =
    std::accumulate(kTypes.begin(), kTypes.end(), 0,
                    [](int sum, const AircraftType& type) { return sum + type.weight; });

// clang-format off
constexpr std::array kPerformance{
    //           cruise kt     cruise ft       lift-off climb  route km       parked min  airline
    Performance{{470, 510}, {34000, 41000}, 160, 25, {3000, 14000}, {60, 180}, true},   // Widebody
    Performance{{420, 460}, {31000, 39000}, 150, 20, {300, 4500},   {35, 90},  true},   // Narrowbody
    Performance{{380, 440}, {25000, 37000}, 140, 18, {200, 2000},   {25, 60},  true},   // RegionalJet
    Performance{{240, 300}, {14000, 25000}, 115, 15, {150, 1200},   {20, 50},  true},   // Turboprop
    Performance{{400, 470}, {37000, 45000}, 130, 20, {300, 6000},   {60, 600}, false},  // BusinessJet
    Performance{{95, 160},  {2500, 9500},   65,  8,  {100, 700},    {30, 240}, false},  // LightAircraft
    Performance{{100, 140}, {500, 2500},    30,  3,  {30, 400},     {30, 240}, false},  // Helicopter
    Performance{{45, 70},   {2000, 6000},   45,  6,  {50, 300},     {60, 300}, false},  // Glider
};
// clang-format on

}  // namespace

// A view of the constant table itself, not a copy, in table order.
std::span<const AircraftType> aircraftTypes() {
    return kTypes;
}

// Treats the types as stretches laid end to end, each as long as its weight, and finds the stretch
// in which the drawn number falls. It uses one draw whatever the result, and returns a reference
// into the table, so callers may keep the address.
const AircraftType& drawAircraftType(Draws& draws) {
    int remaining = draws.below(kTotalWeight);
    for (const AircraftType& type : kTypes) {
        // With 65 drawn, B738 (weight 60) does not hold it and leaves 5, which is below the 20 of
        // B737, so B737 is returned. The numbers 0 to 59 give B738 and 60 to 79 give B737. The
        // comparison must be strict, or each stretch would take one number from the next.
        if (remaining < type.weight) return type;
        remaining -= type.weight;
    }
    return kTypes.front();  // not reached: the weights add up to kTotalWeight
}

// The enumerator's value is the row number: Turboprop is 3 and reads the fourth row. The rows of
// kPerformance must therefore stand in the order of AircraftClass. The array takes its size from
// its rows, so the compiler does not notice a class without one, and reading past the end is
// undefined. A new class needs its row at the same position.
const Performance& performance(AircraftClass kind) {
    return kPerformance[static_cast<size_t>(kind)];
}

}  // namespace sample
