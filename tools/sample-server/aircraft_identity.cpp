/*
 * Draws the fixed facts of one synthetic aircraft from a seed and an index. drawIdentity builds
 * one Draws object and passes it through the registration, the flight numbers, the squawk and the
 * final flags, so the order of the calls is part of the result: a draw added or moved changes what
 * the later ones receive. The registration has to be drawn before a private flight, whose callsign
 * is made from it. The address takes nothing from Draws and is computed from seed and index alone.
 * Airlines, registration patterns and regional codes are all chosen by the leading letters of an
 * airport's ICAO code.
 */
#include "tools/sample-server/aircraft_identity.h"

#include <array>
#include <string_view>
#include <vector>

#include "tools/sample-server/draws.h"

namespace sample {

namespace {

constexpr uint64_t kIdentityDraws = 1;

// The home field holds one prefix, so an airline based under two prefixes has two rows, as SK does
// for EK and ES.
struct Airline {
    std::string_view iata;
    std::string_view icao;
    std::string_view home;  // leading letters of the ICAO codes of its home airports
};

constexpr std::array kAirlines{
    Airline{"BA", "BAW", "EG"}, Airline{"U2", "EZY", "EG"}, Airline{"EI", "EIN", "EI"},
    Airline{"FR", "RYR", "EI"}, Airline{"KL", "KLM", "EH"}, Airline{"LH", "DLH", "ED"},
    Airline{"EW", "EWG", "ED"}, Airline{"AF", "AFR", "LF"}, Airline{"IB", "IBE", "LE"},
    Airline{"VY", "VLG", "LE"}, Airline{"AZ", "ITY", "LI"}, Airline{"LX", "SWR", "LS"},
    Airline{"SK", "SAS", "EK"}, Airline{"SK", "SAS", "ES"}, Airline{"TK", "THY", "LT"},
    Airline{"SU", "AFL", "UU"}, Airline{"EK", "UAE", "OM"}, Airline{"QR", "QTR", "OT"},
    Airline{"MS", "MSR", "HE"}, Airline{"SA", "SAA", "FA"}, Airline{"AI", "AIC", "VI"},
    Airline{"6E", "IGO", "VA"}, Airline{"SQ", "SIA", "WS"}, Airline{"CX", "CPA", "VH"},
    Airline{"CA", "CCA", "ZB"}, Airline{"MU", "CES", "ZS"}, Airline{"NH", "ANA", "RJ"},
    Airline{"JL", "JAL", "RJ"}, Airline{"KE", "KAL", "RK"}, Airline{"QF", "QFA", "Y"},
    Airline{"VA", "VOZ", "Y"},  Airline{"NZ", "ANZ", "NZ"}, Airline{"AA", "AAL", "K"},
    Airline{"UA", "UAL", "K"},  Airline{"DL", "DAL", "K"},  Airline{"WN", "SWA", "K"},
    Airline{"B6", "JBU", "K"},  Airline{"HA", "HAL", "P"},  Airline{"AC", "ACA", "CY"},
    Airline{"WS", "WJA", "CY"}, Airline{"AM", "AMX", "MM"}, Airline{"LA", "TAM", "SB"},
    Airline{"AR", "ARG", "SA"},
};

// Registration patterns by the leading letters of the home airport's code: L stands for a
// letter, D for a digit, anything else for itself.
struct Nationality {
    std::string_view home;
    std::string_view pattern;
};

// No prefix here is the beginning of another, so an airport code matches at most one row and the
// order of the rows does not matter. Keep it so when adding a one-letter prefix, because
// drawRegistration stops at the first match.
constexpr std::array kNationalities{
    Nationality{"EG", "G-LLLL"}, Nationality{"EI", "EI-LLL"}, Nationality{"EH", "PH-LLL"},
    Nationality{"ED", "D-LLLL"}, Nationality{"LF", "F-LLLL"}, Nationality{"LE", "EC-LLL"},
    Nationality{"LI", "I-LLLL"}, Nationality{"LS", "HB-LLL"}, Nationality{"EK", "OY-LLL"},
    Nationality{"ES", "SE-LLL"}, Nationality{"LT", "TC-LLL"}, Nationality{"UU", "RA-DDDDD"},
    Nationality{"OM", "A6-LLL"}, Nationality{"OT", "A7-LLL"}, Nationality{"HE", "SU-LLL"},
    Nationality{"FA", "ZS-LLL"}, Nationality{"VI", "VT-LLL"}, Nationality{"VA", "VT-LLL"},
    Nationality{"WS", "9V-LLL"}, Nationality{"VH", "B-HLL"},  Nationality{"ZB", "B-DDDD"},
    Nationality{"ZS", "B-DDDD"}, Nationality{"RJ", "JADDDL"}, Nationality{"RK", "HLDDDD"},
    Nationality{"Y", "VH-LLL"},  Nationality{"NZ", "ZK-LLL"}, Nationality{"K", "NDDDLL"},
    Nationality{"P", "NDDDLL"},  Nationality{"CY", "C-FLLL"}, Nationality{"MM", "XA-LLL"},
    Nationality{"SB", "PP-LLL"}, Nationality{"SA", "LV-LLL"},
};

// Keeps the low 24 bits, which is what six hexadecimal digits can hold.
constexpr uint32_t kAddressMask = 0xffffff;

bool isHomeOf(std::string_view home, const Airport& airport) {
    return airport.icao.starts_with(home);
}

// Among the listed airports, K covers the mainland ones and P covers Honolulu (PHNL).
bool inUnitedStates(const Airport& airport) {
    return airport.icao.starts_with('K') || airport.icao.starts_with('P');
}

// Light aircraft fly under visual rules and show the conspicuity code of their region.
std::string_view conspicuitySquawk(const Airport& home) {
    const bool americas =
        inUnitedStates(home) || home.icao.starts_with('C') || home.icao.starts_with('M');
    return americas ? "1200" : "7000";
}

// Replaces the placeholders of the pattern from left to right, one draw for each. NDDDLL, for
// instance, takes three digit draws and then two letter draws, and can give N407QX.
std::string drawRegistration(Draws& draws, const Airport& home) {
    // Used when the home airport's code matches no row of the table.
    std::string_view pattern = "NDDDLL";
    for (const Nationality& nationality : kNationalities) {
        if (isHomeOf(nationality.home, home)) {
            pattern = nationality.pattern;
            break;
        }
    }
    std::string registration;
    for (char c : pattern) {
        if (c == 'L') {
            registration += static_cast<char>('A' + draws.below(26));
        } else if (c == 'D') {
            registration += static_cast<char>('0' + draws.below(10));
        } else {
            registration += c;
        }
    }
    return registration;
}

// Picks evenly among the rows whose prefix fits the home airport. KJFK fits the five K rows, so
// each has one chance in five. The returned reference points into the constant table and stays
// valid for the whole run.
const Airline& drawAirline(Draws& draws, const Airport& home) {
    std::vector<const Airline*> local;
    for (const Airline& airline : kAirlines) {
        if (isHomeOf(airline.home, home)) local.push_back(&airline);
    }
    // A home without an airline of its own draws from the whole table; this also keeps below()
    // from being called with 0.
    if (local.empty()) {
        return kAirlines[static_cast<size_t>(draws.below(static_cast<int>(kAirlines.size())))];
    }
    return *local[static_cast<size_t>(draws.below(static_cast<int>(local.size())))];
}

// About a fifth of the numbers lie in 1 to 99, half in 100 to 999 and the rest in 1000 to 9999.
// The result has no leading zeros and at most four digits.
int drawFlightNumber(Draws& draws) {
    const double kind = draws.uniform();
    if (kind < 0.2) return 1 + draws.below(99);
    if (kind < 0.7) return 100 + draws.below(900);
    return 1000 + draws.below(9000);
}

// Draws four octal digits and starts over with four new ones if the code is excluded, so the
// number of draws used can vary.
std::string drawSquawk(Draws& draws) {
    for (;;) {
        std::string squawk;
        for (int digit = 0; digit < 4; ++digit)
            squawk += static_cast<char>('0' + draws.below(8));
        // Hijack, radio failure and emergency codes would give a wrong impression.
        if (squawk != "7500" && squawk != "7600" && squawk != "7700") return squawk;
    }
}

void drawAirlineFlight(Draws& draws, const Airport& home, AircraftIdentity& identity) {
    const Airline& airline = drawAirline(draws, home);
    const std::string number = std::to_string(drawFlightNumber(draws));
    identity.flightNumber = std::string(airline.iata) + number;
    // One draw decides among four cases: 12 in 100 are left empty, 3 in 100 have just the
    // two-character airline code, 3 in 100 just the first digit, and the rest the full callsign.
    // Airline BA with number 117 gives flight number BA117 and callsign BAW117.
    const double actual = draws.uniform();
    if (actual < 0.12) {
        identity.actualFlightNumber.clear();
    } else if (actual < 0.15) {
        identity.actualFlightNumber = airline.iata;
    } else if (actual < 0.18) {
        identity.actualFlightNumber = number.substr(0, 1);
    } else {
        identity.actualFlightNumber = std::string(airline.icao) + number;
    }
    identity.squawk = drawSquawk(draws);
}

void drawPrivateFlight(Draws& draws, const Airport& home, AircraftIdentity& identity) {
    // Private flights call themselves by their registration, written without its dash.
    std::string callsign;
    for (char c : identity.registration) {
        if (c != '-') callsign += c;
    }
    // Otherwise the flight number stays empty. It is empty as well when the aircraft has no
    // registration, since the callsign is then empty.
    if (draws.chance(0.7)) identity.flightNumber = callsign;
    // Copies whatever the line above left, so this can also copy an empty text.
    if (draws.chance(0.15)) identity.actualFlightNumber = identity.flightNumber;
    // Only airline-free classes get here, so everything but a business jet counts as visual: light
    // aircraft, helicopters and gliders. This reads identity.type, which must be set before the
    // call.
    const bool visual = identity.type->kind != AircraftClass::BusinessJet;
    identity.squawk = visual ? std::string(conspicuitySquawk(home)) : drawSquawk(draws);
}

}  // namespace

std::string aircraftAddress(uint64_t seed, uint32_t index) {
    // Each step is invertible on 24-bit numbers: odd multipliers, additions and right xorshifts.
    const uint64_t key = scatter(seed);
    uint32_t x = index & kAddressMask;
    // Setting the lowest bit makes the multiplier odd, as an invertible step needs. The 32-bit
    // product may wrap without harm, because the mask keeps only the low 24 bits and those are not
    // affected.
    x = (x * (static_cast<uint32_t>(key) | 1u) + static_cast<uint32_t>(key >> 32)) & kAddressMask;
    // The top 11 of the 24 bits stay as they are, and the lower ones can be recovered from them,
    // so no two inputs meet here.
    x ^= x >> 11;
    x = (x * 0x2c1b3du) & kAddressMask;
    x ^= x >> 13;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string address(6, '0');
    // Fills the digits from the right and always writes all six, so small numbers keep their
    // leading zeros: 0xab12 becomes 00ab12.
    for (int i = 5; i >= 0; --i) {
        address[static_cast<size_t>(i)] = kDigits[x & 0xf];
        x >>= 4;
    }
    return address;
}

AircraftIdentity drawIdentity(uint64_t seed, uint32_t index, const AircraftType& type,
                              const Airport& home, const Airport& away) {
    Draws draws(seed, index, kIdentityDraws);
    AircraftIdentity identity{};
    identity.address = aircraftAddress(seed, index);
    // Keeps a pointer, not a copy, so the type must outlive the identity. Entries of
    // aircraftTypes() do.
    identity.type = &type;
    // About 2 aircraft in 100 have no registration.
    if (!draws.chance(0.02)) identity.registration = drawRegistration(draws, home);
    if (performance(type.kind).airline) {
        drawAirlineFlight(draws, home, identity);
        identity.showsRoute = true;
    } else {
        drawPrivateFlight(draws, home, identity);
        identity.showsRoute = draws.chance(type.kind == AircraftClass::BusinessJet ? 0.6 : 0.3);
    }
    const bool radarSourced = inUnitedStates(home) || inUnitedStates(away);
    // The chance is drawn only for routes touching the United States. As this is the last draw,
    // skipping it shifts no other value.
    identity.dataType = radarSourced && draws.chance(0.35) ? 1 : 0;
    return identity;
}

}  // namespace sample
