/*
 * Checks the sample server's command-line parser through its one result, a variant holding either
 * the options or an error message. Each test hands a list of arguments to the local parse helper
 * and looks at the alternative it expects. Together they cover the defaults, both ways of writing
 * a value, the names of faults and endpoints, the limits of the numbers and the exact wording of
 * refusals.
 */
#include "tools/sample-server/command_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using sample::BodyFault;
using sample::Endpoint;

std::variant<sample::ProgramOptions, std::string> parse(std::vector<std::string_view> args) {
    return sample::parseCommandLine(args);
}

TEST(CommandLineTest, DefaultsServeFiveThousandAircraftOnAnyPort) {
    const auto parsed = parse({});
    const auto& options = std::get<sample::ProgramOptions>(parsed);
    EXPECT_EQ(options.server.port, 0);
    EXPECT_EQ(options.server.aircraft, 5000);
    EXPECT_EQ(options.server.seed, 1u);
    EXPECT_TRUE(options.server.logRequests);
    EXPECT_FALSE(options.help);
    EXPECT_EQ(options.faultEndpoint, std::nullopt);
    EXPECT_EQ(options.faults, sample::Faults{});
}

TEST(CommandLineTest, ReadsEveryOption) {
    // Both forms occur, a value as the next argument and a value after an equals sign, along with
    // --quiet and --help, which take none.
    const auto parsed =
        parse({"--port", "8080", "--aircraft=50000", "--seed", "18446744073709551615", "--quiet",
               "--fault-endpoint", "path", "--delay-ms", "250", "--status=503", "--content-type",
               "text/html", "--body-fault", "numbers-as-text", "--help"});
    // The message is fetched only when the assertion fails, as gtest evaluates the streamed part
    // then; on success std::get<std::string> would throw.
    ASSERT_TRUE(std::holds_alternative<sample::ProgramOptions>(parsed))
        << std::get<std::string>(parsed);
    const auto& options = std::get<sample::ProgramOptions>(parsed);
    EXPECT_EQ(options.server.port, 8080);
    EXPECT_EQ(options.server.aircraft, 50000);
    // The seed given is 2^64 - 1, so it would not survive a signed or narrower type on the way.
    EXPECT_EQ(options.server.seed, UINT64_MAX);
    EXPECT_FALSE(options.server.logRequests);
    EXPECT_EQ(options.faultEndpoint, Endpoint::FlightPath);
    EXPECT_EQ(options.faults, (sample::Faults{.delay = std::chrono::milliseconds(250),
                                              .status = 503,
                                              .contentType = "text/html",
                                              .body = BodyFault::NumbersAsText}));
    EXPECT_TRUE(options.help);
}

TEST(CommandLineTest, SetsTheMessageThePageAnnounces) {
    const auto defaults = std::get<sample::ProgramOptions>(parse({}));
    EXPECT_EQ(defaults.server.message.number, 1);
    EXPECT_EQ(defaults.server.message.address, "");
    // -2147483648 is the lowest 32-bit int, and its leading minus must not make the parser take it
    // for an option.
    const auto parsed =
        parse({"--message-number", "-2147483648", "--message-address=http://m.example/a"});
    ASSERT_TRUE(std::holds_alternative<sample::ProgramOptions>(parsed))
        << std::get<std::string>(parsed);
    const auto& options = std::get<sample::ProgramOptions>(parsed);
    EXPECT_EQ(options.server.message.number, INT_MIN);
    EXPECT_EQ(options.server.message.address, "http://m.example/a");
    // One above the highest int, digits followed by a letter, and an empty address; an empty
    // address is the default but cannot be asked for.
    for (const std::vector<std::string_view>& wrong :
         {std::vector<std::string_view>{"--message-number", "2147483648"},
          std::vector<std::string_view>{"--message-number", "14x"},
          std::vector<std::string_view>{"--message-address="}}) {
        EXPECT_TRUE(std::holds_alternative<std::string>(parse(wrong))) << wrong[0];
    }
}

TEST(CommandLineTest, NamesEachBodyFaultAndEndpoint) {
    const std::pair<const char*, BodyFault> faults[] = {
        {"malformed", BodyFault::MalformedJson},       {"truncated", BodyFault::TruncatedJson},
        {"not-object", BodyFault::NotAnObject},        {"short-rows", BodyFault::ShortRows},
        {"numbers-as-text", BodyFault::NumbersAsText}, {"missing-member", BodyFault::MissingMember},
    };
    for (const auto& [name, fault] : faults) {
        const auto parsed = parse({"--body-fault", name});
        EXPECT_EQ(std::get<sample::ProgramOptions>(parsed).faults.body, fault) << name;
    }
    // The word all means no single endpoint, the same empty optional as the default.
    const std::pair<const char*, std::optional<Endpoint>> endpoints[] = {
        {"all", std::nullopt},
        {"planes", Endpoint::Planes},
        {"timesync", Endpoint::TimeSync},
        {"path", Endpoint::FlightPath},
    };
    for (const auto& [name, endpoint] : endpoints) {
        const auto parsed = parse({"--fault-endpoint", name});
        EXPECT_EQ(std::get<sample::ProgramOptions>(parsed).faultEndpoint, endpoint) << name;
    }
}

TEST(CommandLineTest, RefusesWhatItCannotUse) {
    // Some numbers stand just past a limit: 50001 aircraft where 50000 is accepted above, and port
    // 65536 where 16 bits end at 65535. An empty value is refused in both forms, and a last option
    // without its value gets a message of its own.
    const struct {
        std::vector<std::string_view> args;
        const char* error;
    } cases[] = {
        {{"--aircraft", "50001"}, "invalid value '50001' for --aircraft"},
        {{"--aircraft", "-1"}, "invalid value '-1' for --aircraft"},
        {{"--port", "65536"}, "invalid value '65536' for --port"},
        {{"--port", "80x"}, "invalid value '80x' for --port"},
        {{"--seed", ""}, "invalid value '' for --seed"},
        {{"--status", "99"}, "invalid value '99' for --status"},
        {{"--content-type="}, "invalid value '' for --content-type"},
        {{"--body-fault", "brotli"}, "invalid value 'brotli' for --body-fault"},
        {{"--fault-endpoint", "help"}, "invalid value 'help' for --fault-endpoint"},
        {{"--port"}, "--port needs a value"},
        {{"--colour", "red"}, "unknown option --colour"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.error;
        EXPECT_EQ(std::get<std::string>(parsed), c.error);
    }
}

}  // namespace
