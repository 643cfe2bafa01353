/*
 * Checks the bodies the sample server sends for planes, flight paths and the clock, along with the
 * bounds parser and the deliberate faults. Many tests render a reply from simulated traffic with a
 * fixed seed, read it back through json_probe and compare rows by aircraft address. Others compare
 * the text itself, because a parser hides how many decimals were written. The row layout in
 * kRowKinds and the column numbers used in the tests belong together: 4 and 5 are the position, 9
 * the report time, 10 the squawk, 11 the data type.
 */
#include "tools/sample-server/replies.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "tests/tools/json_probe.h"

namespace {

using json_probe::Row;
using json_probe::Value;

constexpr double kTime = 1700000000.0;
constexpr uint64_t kSeed = 21;

enum class Kind { Text, Integer, Decimal };

bool hasKind(const Value& value, Kind kind) {
    switch (kind) {
        case Kind::Text:
            return std::holds_alternative<std::string>(value);
        case Kind::Integer:
            return std::holds_alternative<int64_t>(value);
        case Kind::Decimal:
            return std::holds_alternative<double>(value);
    }
    return false;
}

// type, route, registration, flight number, latitude, longitude, altitude, heading, speed,
// report time, squawk, data type, actual flight number
constexpr std::array kRowKinds{Kind::Text,    Kind::Text,    Kind::Text,    Kind::Text,
                               Kind::Decimal, Kind::Decimal, Kind::Integer, Kind::Integer,
                               Kind::Integer, Kind::Integer, Kind::Text,    Kind::Integer,
                               Kind::Text};

// The zero-based columns that kRowKinds lists as Decimal or Integer; 10 is left out because the
// squawk is text, with leading zeros that a number would lose.
constexpr std::array<size_t, 7> kNumberPositions{4, 5, 6, 7, 8, 9, 11};

class RepliesTest : public testing::Test {
  protected:
    // Const and built from a fixed seed, so two replies rendered in one test describe the same
    // aircraft and can be compared row by row.
    const sample::Traffic traffic_{2000, kSeed};

    std::map<std::string, Row> planes(const sample::PlanesQuery& query,
                                      sample::BodyFault fault = sample::BodyFault::None) const {
        const auto rows =
            json_probe::planesOf(sample::renderPlanesReply(traffic_, kTime, query, fault));
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; a
        // bad reply then gives an empty map and the test goes on.
        EXPECT_TRUE(rows) << "not a planes reply";
        return rows.value_or(std::map<std::string, Row>{});
    }
};

TEST_F(RepliesTest, GlobalReplyListsEveryAircraftInThirteenValueRows) {
    const auto rows = planes({});
    ASSERT_EQ(rows.size(), traffic_.size());
    for (const auto& [address, row] : rows) {
        // Stops the test on a wrong length, since the loop below indexes kRowKinds with the row's
        // positions.
        ASSERT_EQ(row.size(), kRowKinds.size()) << address;
        for (size_t i = 0; i < row.size(); ++i) {
            EXPECT_TRUE(hasKind(row[i], kRowKinds[i])) << address << " value " << i;
        }
        EXPECT_LE(json_probe::number(row[9]), kTime) << address;
        const std::string& squawk = std::get<std::string>(row[10]);
        EXPECT_TRUE(std::regex_match(squawk, std::regex("[0-7]{4}"))) << squawk;
        const int64_t dataType = std::get<int64_t>(row[11]);
        EXPECT_TRUE(dataType == 0 || dataType == 1) << address;
    }
}

TEST_F(RepliesTest, NumbersAreWrittenAsAServerWritesThem) {
    const std::string reply = sample::renderGlobalReply(300, kSeed, kTime);
    // Fixes what parsing would lose: five decimals for each coordinate and plain digits for the
    // other numbers, ten of them in the report time. A row that departs from the pattern is not
    // matched, so the count drops below 300.
    const std::regex row(
        R"("[0-9a-f]{6}":\["[A-Z0-9]+","([A-Z]{4}-[A-Z]{4})?","[A-Z0-9-]*","[A-Z0-9]*",)"
        R"(-?\d{1,2}\.\d{5},-?\d{1,3}\.\d{5},\d+,\d{1,3},\d{1,3},\d{10},"[0-7]{4}",[01],"[A-Z0-9]*"\])");
    const size_t rows = static_cast<size_t>(std::distance(
        std::sregex_iterator(reply.begin(), reply.end(), row), std::sregex_iterator()));
    EXPECT_EQ(rows, 300u);
}

TEST_F(RepliesTest, RoutesUseTheAskedForAirportCodes) {
    const auto icao = planes({.routeCodes = sample::RouteCodes::Icao});
    const auto iata = planes({.routeCodes = sample::RouteCodes::Iata});
    const auto codeOf = [](std::string_view icaoCode) {
        for (const auto& airport : sample::airports()) {
            if (airport.icao == icaoCode) return std::string(airport.iata);
        }
        return std::string("?");
    };
    int routes = 0;
    for (const auto& [address, row] : icao) {
        const std::string& route = std::get<std::string>(row[1]);
        const std::string& other = std::get<std::string>(iata.at(address)[1]);
        if (route.empty()) {
            EXPECT_TRUE(other.empty());
            continue;
        }
        // Two four-letter codes and a hyphen make 9 characters, so the second code starts at 5.
        ASSERT_EQ(route.size(), 9u) << route;
        EXPECT_EQ(other, codeOf(route.substr(0, 4)) + "-" + codeOf(route.substr(5, 4)));
        ++routes;
    }
    // Without this the test would also pass if all 2000 routes were blank.
    EXPECT_GT(routes, 1000);
}

// The test's own reading of the bounds: latitude inside, longitude inside some 360-degree turn.
bool inside(const sample::GeoBounds& bounds, double latitude, double longitude) {
    if (latitude < bounds.south || latitude > bounds.north) return false;
    // With west 140 and east 200, a longitude of -170 is inside, because -170 + 360 = 190.
    for (const double turn : {-360.0, 0.0, 360.0}) {
        if (longitude + turn >= bounds.west && longitude + turn <= bounds.east) return true;
    }
    return false;
}

TEST_F(RepliesTest, BoundedReplyHoldsExactlyTheAircraftInside) {
    struct Case {
        const char* name;
        sample::GeoBounds bounds;
        bool expectsAircraft;
    };
    // Bounds are given as north, south, east, west. The two boxes across the meridian are the same
    // area written 360 degrees apart: 140 to 200 and -220 to -160. North below south is an empty
    // area, not an error.
    const Case cases[] = {
        {"western Europe", {60, 35, 30, -15}, true},
        {"across the 180th meridian, east beyond 180", {10, -60, 200, 140}, true},
        {"across the 180th meridian, west below -180", {10, -60, -160, -220}, true},
        {"the whole world", {90, -90, 180, -180}, true},
        {"north below south", {10, 20, 30, -30}, false},
    };
    const auto all = planes({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> expected;
        for (const auto& [address, row] : all) {
            if (inside(c.bounds, json_probe::number(row[4]), json_probe::number(row[5]))) {
                expected.insert(address);
            }
        }
        std::set<std::string> got;
        for (const auto& entry : planes({.bounds = c.bounds}))
            got.insert(entry.first);
        EXPECT_EQ(got, expected);
        // Keeps two empty sets from passing as agreement where aircraft are expected.
        EXPECT_EQ(!got.empty(), c.expectsAircraft);
    }
}

TEST_F(RepliesTest, FaaZeroLeavesOutRadarSourcedAircraft) {
    const auto all = planes({});
    const auto withoutRadar = planes({.includeRadarSourced = false});
    size_t radarSourced = 0;
    for (const auto& [address, row] : all) {
        const bool radar = std::get<int64_t>(row[11]) == 1;
        radarSourced += radar ? 1 : 0;
        EXPECT_EQ(withoutRadar.contains(address), !radar) << address;
    }
    EXPECT_GT(radarSourced, 0u);
}

// A plain TEST needs a suite name other than RepliesTest, since gtest does not let TEST and TEST_F
// share one.
TEST(BoundsTest, ReadsFourNumbersAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<std::array<double, 4>> expected;
    };
    // Exponents and longitudes beyond 180 are accepted, 1e1 being 10. A blank after a comma, a
    // trailing comma, a wrong count, nan and inf are refused.
    const Case cases[] = {
        {"52.5,50.5,1,-3", std::array{52.5, 50.5, 1.0, -3.0}},
        {"1e1,-0.75,181,-181", std::array{10.0, -0.75, 181.0, -181.0}},
        {"52.5,50.5,1", std::nullopt},
        {"52.5,50.5,1,-3,4", std::nullopt},
        {"52.5, 50.5,1,-3", std::nullopt},
        {"52.5,50.5,1,-3,", std::nullopt},
        {"north,south,east,west", std::nullopt},
        {"nan,1,2,3", std::nullopt},
        {"inf,1,2,3", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto bounds = sample::parseBounds(c.text);
        ASSERT_EQ(bounds.has_value(), c.expected.has_value());
        if (!bounds) continue;
        EXPECT_EQ((std::array{bounds->north, bounds->south, bounds->east, bounds->west}),
                  *c.expected);
    }
}

TEST(ServerTimeReplyTest, KeepsUpToThreeDecimals) {
    // A whole second has no decimal point, .25 gets no padding zeros, and .1234 comes out as .123.
    EXPECT_EQ(sample::renderServerTimeReply(1700000000.0), R"({"servertime":1700000000})");
    EXPECT_EQ(sample::renderServerTimeReply(1700000000.25), R"({"servertime":1700000000.25})");
    EXPECT_EQ(sample::renderServerTimeReply(1700000000.1234), R"({"servertime":1700000000.123})");
}

TEST(PathReplyTest, RowsHoldLatitudeLongitudeAndHeight) {
    const std::vector<sample::TrackPoint> track{
        {{51.4700, -0.4543}, 0}, {{51.5, -0.5}, 12349.0}, {{-33.94, 151.1753}, 35000.0}};
    // Coordinates are padded to five decimals, so 151.1753 becomes 151.17530, while the height
    // loses its decimals and 12349.0 is rounded to 12350.
    EXPECT_EQ(sample::renderPathReply(track),
              R"({"path":[[51.47000,-0.45430,0],[51.50000,-0.50000,12350],)"
              R"([-33.94000,151.17530,35000]]})");
    EXPECT_EQ(sample::renderPathReply({}), R"({"path":[]})");
}

// Row faults spoil every second row, so a client can be seen to keep the good rows.
TEST_F(RepliesTest, RowFaultsSpoilEverySecondRow) {
    const std::string whole = sample::renderPlanesReply(traffic_, kTime, {});
    const auto good = json_probe::planesOf(whole).value();

    const auto shortRows = planes({}, sample::BodyFault::ShortRows);
    const auto textRows = planes({}, sample::BodyFault::NumbersAsText);
    size_t shortened = 0, texted = 0;
    // A row's length, or the type of its latitude, tells whether it was spoilt; the other rows
    // must equal the good reply exactly.
    for (const auto& [address, row] : good) {
        const Row& cut = shortRows.at(address);
        if (cut.size() == 12) {
            EXPECT_EQ(cut, Row(row.begin(), row.end() - 1));
            ++shortened;
        } else {
            EXPECT_EQ(cut, row);
        }
        const Row& texts = textRows.at(address);
        if (json_probe::isText(texts[4])) {
            for (const size_t i : kNumberPositions) {
                EXPECT_TRUE(json_probe::isText(texts[i])) << i;
            }
            EXPECT_DOUBLE_EQ(std::stod(std::get<std::string>(texts[4])),
                             json_probe::number(row[4]));
            ++texted;
        } else {
            EXPECT_EQ(texts, row);
        }
    }
    // With 2000 aircraft, 1000 rows must be spoilt and 1000 left whole.
    EXPECT_EQ(shortened, good.size() / 2);
    EXPECT_EQ(texted, good.size() / 2);

    const std::vector<sample::TrackPoint> track(4, {{10, 20}, 1000});
    const auto cutPath =
        json_probe::pathOf(sample::renderPathReply(track, sample::BodyFault::ShortRows));
    ASSERT_TRUE(cutPath);
    // Counting from 0, rows 1 and 3 lose their last value and rows 0 and 2 keep all three.
    EXPECT_EQ((std::vector<size_t>{(*cutPath)[0].size(), (*cutPath)[1].size(), (*cutPath)[2].size(),
                                   (*cutPath)[3].size()}),
              (std::vector<size_t>{3, 2, 3, 2}));
    const auto textPath =
        json_probe::pathOf(sample::renderPathReply(track, sample::BodyFault::NumbersAsText));
    ASSERT_TRUE(textPath);
    EXPECT_TRUE(json_probe::isNumber((*textPath)[0][2]));
    EXPECT_EQ((*textPath)[1],
              (Row{std::string("10.00000"), std::string("20.00000"), std::string("1000")}));
}

TEST(ReplyFaultTest, MissingMemberAndTextClock) {
    // The body is still an object, so only the member is missing; rootOf sets this apart from text
    // that is not JSON.
    EXPECT_EQ(
        json_probe::rootOf(sample::renderServerTimeReply(5, sample::BodyFault::MissingMember)),
        json_probe::Root::Object);
    EXPECT_FALSE(json_probe::serverTimeOf(
        sample::renderServerTimeReply(5, sample::BodyFault::MissingMember)));
    EXPECT_EQ(json_probe::serverTimeOf(
                  sample::renderServerTimeReply(1700000000.5, sample::BodyFault::NumbersAsText)),
              Value(std::string("1700000000.5")));
    EXPECT_FALSE(json_probe::pathOf(sample::renderPathReply({}, sample::BodyFault::MissingMember)));
    const sample::Traffic traffic(10, 1);
    const std::string noPlanes =
        sample::renderPlanesReply(traffic, kTime, {}, sample::BodyFault::MissingMember);
    EXPECT_EQ(json_probe::rootOf(noPlanes), json_probe::Root::Object);
    EXPECT_FALSE(json_probe::planesOf(noPlanes));
}

TEST(ReplyFaultTest, TextFaultsSpoilTheWholeBody) {
    const std::string body = sample::renderGlobalReply(50, 1, kTime);
    const std::string malformed = sample::spoilText(sample::BodyFault::MalformedJson, body);
    EXPECT_EQ(json_probe::rootOf(malformed), json_probe::Root::NotJson);
    EXPECT_EQ(malformed.size(), body.size());

    const std::string truncated = sample::spoilText(sample::BodyFault::TruncatedJson, body);
    EXPECT_EQ(json_probe::rootOf(truncated), json_probe::Root::NotJson);
    EXPECT_EQ(truncated, body.substr(0, body.size() / 2));

    const std::string wrapped = sample::spoilText(sample::BodyFault::NotAnObject, body);
    ASSERT_EQ(json_probe::rootOf(wrapped), json_probe::Root::Array);
    // The fault wraps the intact reply in an array, so its first element must give back the same
    // planes.
    EXPECT_EQ(json_probe::planesOf(json_probe::firstElementOf(wrapped).value()),
              json_probe::planesOf(body));

    // The row and member faults are applied while a reply is rendered, so spoilText must pass the
    // finished body through unchanged.
    for (const auto fault : {sample::BodyFault::None, sample::BodyFault::ShortRows,
                             sample::BodyFault::NumbersAsText, sample::BodyFault::MissingMember}) {
        EXPECT_EQ(sample::spoilText(fault, body), body);
    }
}

}  // namespace
