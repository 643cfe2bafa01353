/*
 * Covers what goes into a request before it is sent, and the client that puts it together. The
 * URL, language, User-Agent and header functions are checked on their own, mostly with tables of
 * input and expected output. The HttpClient tests then check the pieces combined: a request gets
 * its resolved URL and default headers, and a reachability check gets the host of the base URL.
 * That fixture replaces the device facts before a client is made and puts them back afterwards.
 */
#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/foundation/device.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/default_headers.h"
#include "platform/net/recording_transport.h"
#include "platform/net/url_resolution.h"
#include "tests/support/loop_driver.h"

namespace platform {
namespace {

TEST(UrlResolutionTest, ReadsReferencesAgainstTheBase) {
    struct Case {
        const char* base;
        const char* reference;
        const char* expected;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "/APPAPI/timesync.php",
         "http://127.0.0.1:8080/APPAPI/timesync.php"},
        {"http://127.0.0.1:8080/", "/a?x=1&b=52.5,50.5,1,-3",
         "http://127.0.0.1:8080/a?x=1&b=52.5,50.5,1,-3"},
        // A path from the root leaves the base's prefix behind; a relative one keeps it.
        {"http://h/api", "/APPAPI/x.php?q", "http://h/APPAPI/x.php?q"},
        {"http://h/api", "x.php?q=1", "http://h/api/x.php?q=1"},
        {"http://h/api/", "x.php", "http://h/api/x.php"},
        {"http://h", "x.php", "http://h/x.php"},
        {"http://h/api?old=1", "?new=2", "http://h/api?new=2"},
        {"http://h/api", "https://other:9/y", "https://other:9/y"},
        {"https://h/api", "//other/y", "https://other/y"},
        // The query goes as written: nothing is escaped.
        {"http://h", "/p?adshex=4CA1FA&tmestamp=17", "http://h/p?adshex=4CA1FA&tmestamp=17"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolveUrl(c.base, c.reference), c.expected) << c.base << " + " << c.reference;
    }
}

// User info, port and the brackets of an IPv6 address are left out, and a query ends the host just
// as a path does. Text that is no URL gives an empty string.
TEST(UrlResolutionTest, FindsTheHost) {
    struct Case {
        const char* url;
        const char* host;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/api", "127.0.0.1"},
        {"https://data.example.com", "data.example.com"},
        {"http://user:pw@h:1/x", "h"},
        {"http://[::1]:8080/", "::1"},
        {"http://h?q", "h"},
        {"not a url", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hostOfUrl(c.url), c.host) << c.url;
}

// The first filled value of lcAll, lcMessages and lang, in that order, sets the locale, so
// "fr_FR.UTF-8" wins over "de_DE" and "en_US". Unless that locale is C, a LANGUAGE list takes its
// place. Encoding and "@" suffixes are cut off, repeats are dropped whatever their case, and
// entries that are not language tags are skipped: "pt_br:xx_toolong:1:" leaves just "pt-BR". When
// nothing usable is left, the answer is "en".
TEST(DefaultHeadersTest, PreferredLanguagesComeFromTheLocaleVariables) {
    struct Case {
        LocaleEnvironment environment;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"", "", "", "en_GB.UTF-8"}, {"en-GB"}},
        {{"", "", "", "de"}, {"de"}},
        {{"", "fr_FR.UTF-8", "de_DE", "en_US"}, {"fr-FR"}},
        {{"", "", "de_DE@euro", "en_US"}, {"de-DE"}},
        {{"en_GB:en:de", "", "", "en_GB.UTF-8"}, {"en-GB", "en", "de"}},
        {{"en_GB:en_GB:EN", "", "", "en_GB"}, {"en-GB", "en"}},
        // The C locale turns the LANGUAGE list off.
        {{"de:fr", "C", "", ""}, {"en"}},
        {{"", "", "", "C.UTF-8"}, {"en"}},
        {{"", "", "", ""}, {"en"}},
        {{"pt_br:xx_toolong:1:", "", "", "pt_BR"}, {"pt-BR"}},
        // Control characters from the environment are stripped; what is left must be a language.
        {{"", "", "", "en_GB\r\n.UTF-8"}, {"en-GB"}},
        {{"", "", "", "de\r\nX-Injected: 1"}, {"en"}},
    };
    for (const auto& c : cases) {
        const auto& e = c.environment;
        EXPECT_EQ(preferredLanguages(e), c.expected)
            << e.language << "|" << e.lcAll << "|" << e.lcMessages << "|" << e.lang;
    }
}

TEST(DefaultHeadersTest, FormatsTheAcceptLanguageAndUserAgentValues) {
    // The given languages carry no q value, which in HTTP means full preference, so the added
    // en-us at 0.8 ranks below them.
    EXPECT_EQ(acceptLanguageValue({"en-GB", "en"}), "en-GB, en, en-us;q=0.8");
    EXPECT_EQ(acceptLanguageValue({"de"}), "de, en-us;q=0.8");

    DeviceFacts device;
    device.modelIdentifier = "iPhone1,2";
    device.systemVersion = "4.2.1";
    device.screenScale = 2.0;
    EXPECT_EQ(userAgentValue({"kestrix", "1.0.0", "Kestrix"}, device),
              "kestrix/1.0.0 (iPhone1,2; iOS 4.2.1; Scale/2.00)");
    device.screenScale = 1.333;
    // With an empty first field the third one names the program instead. The scale is written with
    // two decimals, so 1.333 becomes 1.33.
    EXPECT_EQ(userAgentValue({"", "2.1", "Kestrix"}, device),
              "Kestrix/2.1 (iPhone1,2; iOS 4.2.1; Scale/1.33)");
}

// Names match whatever their case, so the second "accept" changes the first entry in its place and
// adds none. Line breaks are removed, not refused: "X-Injected: 1" stays as plain text within the
// value and cannot begin a header line. Names lose their colon as well.
TEST(HttpHeadersTest, ReplacesByNameAndKeepsLineBreaksOut) {
    HttpHeaders headers;
    headers.set("Accept", "text/plain");
    headers.set("X-Value", "one\r\nX-Injected: 1\n");
    headers.set("X-Bad\r\nName:", "two");
    headers.set("accept", "application/json");
    headers.set("\r\n", "dropped: no name is left");

    const std::vector<HttpHeader> expected = {
        {"Accept", "application/json"}, {"X-Value", "oneX-Injected: 1"}, {"X-BadName", "two"}};
    EXPECT_EQ(headers.fields(), expected);
    EXPECT_EQ(headers.value("ACCEPT"), "application/json");
    EXPECT_EQ(headers.value("Missing"), std::nullopt);
}

class HttpClientTest : public testing::Test {
  protected:
    void SetUp() override {
        DeviceFacts device;
        device.modelIdentifier = "x86_64";
        // The line break is deliberate: it shows that text from the device facts is stripped on
        // its way into the User-Agent header.
        device.systemVersion = "6.1.0\r\nX-Injected: 1";
        device.screenScale = 1.0;
        overrideDevice(device);
    }
    // The override is not tied to the fixture's lifetime, so it has to be lifted explicitly or it
    // would carry over into later tests.
    void TearDown() override { overrideDevice(std::nullopt); }

    kxtest::LoopDriver driver;
    std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
};

TEST_F(HttpClientTest, RequestsCarryTheDefaultHeadersAndNoTimeoutOfTheirOwn) {
    HttpClient client("http://127.0.0.1:8080", transport);
    const HttpRequest request =
        client.requestWithMethod("POST", "/APPAPI/planeUpdateFAA.php?routetype=ICAO&FAA=1&ts=0");

    EXPECT_EQ(request.method(), "POST");
    EXPECT_EQ(request.url(),
              "http://127.0.0.1:8080/APPAPI/planeUpdateFAA.php?routetype=ICAO&FAA=1&ts=0");
    // Zero means that the request sets no timeout itself; the effective value then falls back to
    // the default.
    EXPECT_EQ(request.timeoutInterval(), 0.0);
    EXPECT_EQ(request.effectiveTimeoutInterval(), kDefaultTimeoutInterval);
    // Worked out from the environment of the running test, so that the check holds under any
    // locale.
    EXPECT_EQ(request.headers().value("Accept-Language"),
              acceptLanguageValue(preferredLanguages(LocaleEnvironment::current())));
    const std::string expectedAgent = std::string(Bundle::main().executableName) + "/" +
                                      std::string(Bundle::main().version) +
                                      " (x86_64; iOS 6.1.0X-Injected: 1; Scale/1.00)";
    EXPECT_EQ(request.headers().value("User-Agent"), expectedAgent);
}

TEST_F(HttpClientTest, ReportsReachabilityOnTheMainThreadWhileTheClientLives) {
    transport->setReachability(NetworkReachabilityStatus::notReachable);
    // Declared outside the inner block because both callbacks hold a reference to it and it is
    // read after the clients are gone.
    std::vector<NetworkReachabilityStatus> reported;
    {
        HttpClient client("http://data.example:8080/api", transport);
        client.setReachabilityStatusChangeBlock([&](NetworkReachabilityStatus status) {
            EXPECT_TRUE(RunLoop::main().isCurrentThread());
            reported.push_back(status);
        });
        // The status is not reported from within the call that sets the block, but on a later turn
        // of the loop.
        EXPECT_TRUE(reported.empty());
        driver.runUntilIdle();
        EXPECT_EQ(reported, std::vector{NetworkReachabilityStatus::notReachable});

        // Released before its status arrives: nothing is reported.
        HttpClient released("http://data.example", transport);
        released.setReachabilityStatusChangeBlock(
            [&](NetworkReachabilityStatus status) { reported.push_back(status); });
    }
    driver.runUntilIdle();
    EXPECT_EQ(reported.size(), 1u);
    // Both clients did ask, so the second one's silence comes from its release. The port and path
    // of the first base URL are not part of the question.
    EXPECT_EQ(transport->reachabilityChecks(),
              (std::vector<std::string>{"data.example", "data.example"}));
}

}  // namespace
}  // namespace platform
