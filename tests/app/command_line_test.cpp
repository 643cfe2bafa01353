/*
 * Checks the command line's two stages from tables of argument lists. parseCommandLine gives a
 * variant that holds KestrixOptions when the arguments are usable and the error text when they are
 * not. exitBeforeRunning takes that result, writes help or the error to one of two streams and
 * returns an exit code, or nullopt when the program is to run. Environment variables come from a
 * map and the output goes to string streams, so the tests start no program.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

namespace {

using Environment = std::map<std::string, std::string>;

// nullopt stands for a variable that is not set, as distinct from one set to an empty text. The
// lambda refers to this function's own copy of the map, so it must not be kept beyond the call.
ParsedCommandLine parse(std::vector<std::string_view> args, Environment environment = {}) {
    return parseCommandLine(args, [&](const char* name) -> std::optional<std::string> {
        const auto found = environment.find(name);
        if (found == environment.end()) return std::nullopt;
        return found->second;
    });
}

TEST(KestrixCommandLineTest, DefaultsRunInAWindowWithTheMachinesOwnFacts) {
    const auto parsed = parse({});
    // The message is built only when the assertion fails; on a successful parse std::get would
    // throw here.
    ASSERT_TRUE(std::holds_alternative<KestrixOptions>(parsed)) << std::get<std::string>(parsed);
    const auto& options = std::get<KestrixOptions>(parsed);
    const auto& application = options.application;
    EXPECT_FALSE(application.headless);
    EXPECT_EQ(application.screenshot, std::nullopt);
    EXPECT_EQ(application.screenshotDelay, 5.0);
    EXPECT_EQ(application.home, std::nullopt);
    EXPECT_EQ(application.scale, std::nullopt);
    EXPECT_EQ(application.deviceModel, std::nullopt);
    EXPECT_EQ(application.launchURL, std::nullopt);
    EXPECT_EQ(options.serverURL, std::nullopt);
    EXPECT_EQ(options.location, std::nullopt);
    EXPECT_FALSE(options.help);
}

TEST(KestrixCommandLineTest, ReadsEveryOption) {
    // Both spellings are mixed, a value as the next argument and one after an equals sign. The
    // comma in "iPhone1,2" stays part of the value, while the one in the location splits it.
    // --help at the end does not keep the other options from being read.
    const auto parsed = parse({"--headless", "--screenshot", "shot.png", "--after=0.2", "--home",
                               "/tmp/kx", "--server", "http://127.0.0.1:9000/base", "--scale=2",
                               "--device", "iPhone1,2", "--location=51.5,-0.1",
                               "kskestrix://?flight=BAW123", "--help"});
    ASSERT_TRUE(std::holds_alternative<KestrixOptions>(parsed)) << std::get<std::string>(parsed);
    const auto& options = std::get<KestrixOptions>(parsed);
    const auto& application = options.application;
    EXPECT_TRUE(application.headless);
    EXPECT_EQ(application.screenshot, "shot.png");
    EXPECT_EQ(application.screenshotDelay, 0.2);
    EXPECT_EQ(application.home, "/tmp/kx");
    EXPECT_EQ(application.scale, 2.0);
    EXPECT_EQ(application.deviceModel, "iPhone1,2");
    EXPECT_EQ(application.launchURL, "kskestrix://?flight=BAW123");
    EXPECT_EQ(options.serverURL, "http://127.0.0.1:9000/base");
    EXPECT_EQ(options.location, (platform::Coordinate{51.5, -0.1}));
    EXPECT_TRUE(options.help);
}

TEST(KestrixCommandLineTest, TheLastOfARepeatedOptionWins) {
    // The spelling may differ between repeats. A second URL, by contrast, is refused.
    const auto parsed =
        parse({"--scale", "2", "--scale", "1", "--server", "http://a", "--server=https://b:8443"});
    const auto& options = std::get<KestrixOptions>(parsed);
    EXPECT_EQ(options.application.scale, 1.0);
    EXPECT_EQ(options.serverURL, "https://b:8443");
}

TEST(KestrixCommandLineTest, TakesServerSchemesInAnyCaseAndPortsUpTo65535) {
    // The scheme comes out in lower case and the rest unchanged, as the capital A of the query
    // shows. Not every colon starts a port: those inside [::1], in user:secret and in the path
    // /a:b do not.
    const struct {
        std::string_view value;
        const char* serverURL;
    } cases[] = {
        {"HTTP://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"HtTpS://b:65535/base?x=A", "https://b:65535/base?x=A"},
        {"http://h:1", "http://h:1"},
        {"http://[::1]:8080/", "http://[::1]:8080/"},
        {"http://user:secret@h:8080", "http://user:secret@h:8080"},
        {"https://h/a:b", "https://h/a:b"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse({"--server", c.value});
        ASSERT_TRUE(std::holds_alternative<KestrixOptions>(parsed))
            << std::get<std::string>(parsed);
        EXPECT_EQ(std::get<KestrixOptions>(parsed).serverURL, c.serverURL);
    }
    const auto longest = parse({"--screenshot", "a.png", "--after", "86400"});
    EXPECT_EQ(std::get<KestrixOptions>(longest).application.screenshotDelay, 86400.0);
}

TEST(KestrixCommandLineTest, TheHomeEnvironmentVariableIsTheDefaultForHome) {
    // The option beats the variable. An empty variable counts as unset, though an empty --home is
    // an error, and HOME is not consulted.
    const struct {
        std::vector<std::string_view> args;
        Environment environment;
        std::optional<std::filesystem::path> home;
    } cases[] = {
        {{}, {{"KESTRIX_HOME", "/from/env"}}, "/from/env"},
        {{"--home", "/from/option"}, {{"KESTRIX_HOME", "/from/env"}}, "/from/option"},
        {{}, {{"KESTRIX_HOME", ""}}, std::nullopt},
        {{}, {{"HOME", "/home/user"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(c.args, c.environment);
        EXPECT_EQ(std::get<KestrixOptions>(parsed).application.home, c.home)
            << (c.args.empty() ? "no arguments" : c.args[0]);
    }
}

TEST(KestrixCommandLineTest, RefusesWhatItCannotUse) {
    // Several rows sit just past a limit: 86400.5 for the delay, 65536 for the port, 91 for the
    // latitude. The very long numbers must be refused rather than wrap round or be cut to a value
    // in range. "2.0" is refused although it equals 2, and "2s" and "80x" because text follows the
    // number.
    const struct {
        // A usable value can still fail: "--after 2" lacks its --screenshot. A final
        // "--screenshot" has no value, while "--screenshot=" has an empty one, and the two give
        // different errors. The "-1" after --after is taken as its value, not as an option.
        std::vector<std::string_view> args;
        // Compared whole, so a change of wording in the parser must be made here too. Where the
        // text quotes a refused value, it does so as given, line break included.
        const char* error;
    } cases[] = {
        {{"--colour", "red"}, "unknown option --colour"},
        {{"-x"}, "unknown option -x"},
        {{"--device"}, "--device needs a value"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--screenshot="}, "invalid value '' for --screenshot (a file name)"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--screenshot", "a.png", "--after", "-1"},
         "invalid value '-1' for --after (seconds, 0 to 86400)"},
        {{"--screenshot", "a.png", "--after", "soon"},
         "invalid value 'soon' for --after (seconds, 0 to 86400)"},
        {{"--screenshot", "a.png", "--after", "2s"},
         "invalid value '2s' for --after (seconds, 0 to 86400)"},
        {{"--screenshot", "a.png", "--after", "inf"},
         "invalid value 'inf' for --after (seconds, 0 to 86400)"},
        {{"--screenshot", "a.png", "--after", "99999999999999999999999"},
         "invalid value '99999999999999999999999' for --after (seconds, 0 to 86400)"},
        {{"--screenshot", "a.png", "--after", "86400.5"},
         "invalid value '86400.5' for --after (seconds, 0 to 86400)"},
        {{"--after", "2"}, "--after needs --screenshot"},
        {{"--home", ""}, "invalid value '' for --home (a folder)"},
        {{"--server", "127.0.0.1:8080"},
         "invalid value '127.0.0.1:8080' for --server (an http or https address)"},
        {{"--server", "ftp://host"},
         "invalid value 'ftp://host' for --server (an http or https address)"},
        {{"--server", "http://"},
         "invalid value 'http://' for --server (an http or https address)"},
        {{"--server", "http://a b"},
         "invalid value 'http://a b' for --server (an http or https address)"},
        {{"--server", "http://127.0.0.1:65536"},
         "invalid value 'http://127.0.0.1:65536' for --server (an http or https address)"},
        {{"--server", "http://127.0.0.1:99999999999/x"},
         "invalid value 'http://127.0.0.1:99999999999/x' for --server (an http or https "
         "address)"},
        {{"--server", "https://[::1]:70000"},
         "invalid value 'https://[::1]:70000' for --server (an http or https address)"},
        {{"--server", "http://h:0"},
         "invalid value 'http://h:0' for --server (an http or https address)"},
        {{"--server", "http://h:"},
         "invalid value 'http://h:' for --server (an http or https address)"},
        {{"--server", "http://h:80x"},
         "invalid value 'http://h:80x' for --server (an http or https address)"},
        {{"--server", "http:/h"},
         "invalid value 'http:/h' for --server (an http or https address)"},
        {{"--scale", "3"}, "invalid value '3' for --scale (1 or 2)"},
        {{"--scale", "2.0"}, "invalid value '2.0' for --scale (1 or 2)"},
        {{"--device", ""}, "invalid value '' for --device (a model identifier such as iPhone1,2)"},
        {{"--device", "iPhone\r\nX-Evil: 1"},
         "invalid value 'iPhone\r\nX-Evil: 1' for --device (a model identifier such as "
         "iPhone1,2)"},
        {{"--location", "51.5"}, "invalid value '51.5' for --location (LAT,LON in degrees, such "
                                 "as 51.5,-0.1)"},
        {{"--location", "91,0"}, "invalid value '91,0' for --location (LAT,LON in degrees, such "
                                 "as 51.5,-0.1)"},
        {{"shot.png"}, "'shot.png' is neither an option nor a URL"},
        {{"kskestrix://?flight=Z\xC3\xBCrich"},
         "'kskestrix://?flight=Z\xC3\xBCrich' is neither an option nor a URL"},
        {{"kskestrix://?flight=A", "kskestrix://?flight=B"}, "only one URL can be given"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.error;
        EXPECT_EQ(std::get<std::string>(parsed), c.error);
    }
}

TEST(KestrixCommandLineTest, HelpAndErrorsEndTheProgramBeforeItRuns) {
    // An error outweighs help, even when --help comes first.
    const struct {
        std::vector<std::string_view> args;
        // nullopt lets the program run on; 0 follows help and 2 a refused command line.
        std::optional<int> exitCode;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--headless"}, std::nullopt, "", ""},
        {{"--help"}, 0, "usage: kestrix [options] [URL]\n", ""},
        {{"--scale", "3"},
         2,
         "",
         "kestrix: invalid value '3' for --scale (1 or 2)\nusage: kestrix [options] [URL]\n"},
        {{"--help", "--bogus"}, 2, "", "kestrix: unknown option --bogus\nusage: kestrix"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(exitBeforeRunning(parse(c.args), out, err), c.exitCode) << c.args[0];
        // Prefixes are enough, so the text after the usage line can change freely. An empty prefix
        // fits any text, so the last two checks make sure that a stream expected to be empty is.
        EXPECT_TRUE(out.str().starts_with(c.out)) << out.str();
        EXPECT_TRUE(err.str().starts_with(c.err)) << err.str();
        EXPECT_EQ(out.str().empty(), std::string_view(c.out).empty());
        EXPECT_EQ(err.str().empty(), std::string_view(c.err).empty());
    }
}

}  // namespace
