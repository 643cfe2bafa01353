/*
 * Builds the JSON bodies of the live-data, server-time and flight-path replies by appending to one
 * string. Aircraft and track rows go through a RowWriter, which sees to the brackets and commas,
 * while the render functions write the enclosing object. Body faults are worked in as the text is
 * built: a missing member replaces the whole body at the start, and row faults touch alternate
 * rows. The functions here keep no state between calls.
 */
#include "tools/sample-server/replies.h"

#include <cmath>

#include "platform/foundation/json_text.h"
#include "tools/sample-server/json_text.h"

namespace sample {

namespace {

// The fifth decimal of a degree of latitude is about 1.1 metres on the ground.
constexpr int kCoordinateDecimals = 5;
constexpr double kAltitudeStepFeet = 25.0;  // the resolution of the altitude reports
// Only sizes the first allocation: 5000 aircraft reserve 750,000 bytes. Longer rows still fit, at
// the cost of a reallocation.
constexpr size_t kBytesPerRowEstimate = 150;

// Writes one row, a JSON array, with its numbers either as JSON numbers or as texts.
class RowWriter {
public:
    // Opens the row at once, and nothing closes it on destruction, so each row needs its end()
    // call. The string is held by reference and must outlive the writer.
    RowWriter(std::string& out, bool numbersAsText) : out_(out), numbersAsText_(numbersAsText) {
        out_ += '[';
    }
    void end() { out_ += ']'; }

    void text(std::string_view value) {
        separate();
        platform::appendQuotedJsonText(out_, value);
    }
    // Writes the codes between the quotes without JSON escaping, for example "KJFK-EGLL", so they
    // must hold no quote or backslash. Both airports are dereferenced and must be set.
    void route(const FlightState& state, RouteCodes codes) {
        separate();
        out_ += '"';
        out_ += codes == RouteCodes::Iata ? state.from->iata : state.from->icao;
        out_ += '-';
        out_ += codes == RouteCodes::Iata ? state.to->iata : state.to->icao;
        out_ += '"';
    }
    void coordinate(double degrees) {
        number([&] { json::appendFixed(out_, degrees, kCoordinateDecimals); });
    }
    void integer(int64_t value) {
        number([&] { json::appendInteger(out_, value); });
    }

private:
    // Must come before each value: the first one gets no comma, the later ones do.
    void separate() {
        if (!first_) out_ += ',';
        first_ = false;
    }
    // The comma goes out before the opening quote, so a number sent as text gives ,"12" and the
    // row stays valid JSON.
    template <typename Write>
    void number(Write write) {
        separate();
        if (numbersAsText_) out_ += '"';
        write();
        if (numbersAsText_) out_ += '"';
    }

    std::string& out_;
    bool numbersAsText_;
    bool first_ = true;
};

// Rounds to the nearest step: 1040 feet is 41.6 steps, so 42, reported as 1050.
int64_t reportedAltitude(double feet) {
    return static_cast<int64_t>(std::lround(feet / kAltitudeStepFeet)) *
           static_cast<int64_t>(kAltitudeStepFeet);
}

// The remainder is taken after rounding, so 359.6 becomes 360 and is reported as 0.
int64_t reportedHeading(double degrees) {
    return std::lround(degrees) % 360;
}

// Faults of the row kind spoil every second row and leave the others whole, so a client can
// be seen to skip or mend the bad rows while it keeps the good ones.
bool spoilsRow(BodyFault fault, BodyFault kind, size_t row) {
    // Rows count from 0, so the first row stays whole and a reply of one row shows no row fault.
    return fault == kind && row % 2 == 1;
}

// Values have no names in a row, so the order of these calls is the format itself.
void appendPlaneRow(std::string& out, const AircraftReport& report, RouteCodes codes,
                    BodyFault fault, size_t row) {
    const AircraftIdentity& identity = *report.identity;
    const FlightState& state = report.state;
    RowWriter values(out, spoilsRow(fault, BodyFault::NumbersAsText, row));
    values.text(identity.type->designator);
    if (identity.showsRoute) {
        values.route(state, codes);
    } else {
        // An empty text holds the place of a hidden route, or every later value would move up by
        // one.
        values.text("");
    }
    values.text(identity.registration);
    values.text(identity.flightNumber);
    values.coordinate(state.position.latitude);
    values.coordinate(state.position.longitude);
    values.integer(reportedAltitude(state.altitudeFeet));
    values.integer(reportedHeading(state.heading));
    values.integer(std::lround(state.speedKnots));
    values.integer(report.reportTime);
    values.text(identity.squawk);
    values.integer(identity.dataType);
    // A short row ends after 12 values instead of 13.
    if (!spoilsRow(fault, BodyFault::ShortRows, row)) values.text(identity.actualFlightNumber);
    values.end();
}

}  // namespace

std::string renderPlanesReply(const Traffic& traffic, double serverTime, const PlanesQuery& query,
                              BodyFault fault) {
    if (fault == BodyFault::MissingMember) return "{\"aircraft\":{}}";
    std::string out;
    out.reserve(traffic.size() * kBytesPerRowEstimate);
    out += "{\"planes\":{";
    size_t row = 0;
    for (size_t index = 0; index < traffic.size(); ++index) {
        // The report is worked out before the filters, which need the position at this moment.
        const AircraftReport report = traffic.reportAt(index, serverTime);
        if (query.bounds && !query.bounds->contains(report.state.position)) continue;
        if (!query.includeRadarSourced && report.identity->dataType == 1) continue;
        if (row > 0) out += ',';
        platform::appendQuotedJsonText(out, report.identity->address);
        out += ':';
        appendPlaneRow(out, report, query.routeCodes, fault, row);
        // Counts written rows, not aircraft, so the commas and the alternation of faults are right
        // when some aircraft are filtered out.
        ++row;
    }
    out += "}}";
    return out;
}

std::string renderGlobalReply(int aircraft, uint64_t seed, double serverTime) {
    return renderPlanesReply(Traffic(aircraft, seed), serverTime, PlanesQuery{});
}

std::string renderServerTimeReply(double serverTime, BodyFault fault) {
    if (fault == BodyFault::MissingMember) return "{\"time\":\"unknown\"}";
    const bool asText = fault == BodyFault::NumbersAsText;
    std::string out = "{\"servertime\":";
    if (asText) out += '"';
    json::appendTrimmed(out, serverTime, 3);
    if (asText) out += '"';
    out += '}';
    return out;
}

// An empty track gives an empty "path" array. A short row here keeps the position and loses the
// height.
std::string renderPathReply(std::span<const TrackPoint> track, BodyFault fault) {
    if (fault == BodyFault::MissingMember) return "{\"track\":[]}";
    std::string out = "{\"path\":[";
    for (size_t row = 0; row < track.size(); ++row) {
        if (row > 0) out += ',';
        RowWriter values(out, spoilsRow(fault, BodyFault::NumbersAsText, row));
        values.coordinate(track[row].position.latitude);
        values.coordinate(track[row].position.longitude);
        if (!spoilsRow(fault, BodyFault::ShortRows, row)) {
            values.integer(reportedAltitude(track[row].altitudeFeet));
        }
        values.end();
    }
    out += "]}";
    return out;
}

}  // namespace sample
