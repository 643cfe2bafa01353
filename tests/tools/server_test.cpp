/*
 * Runs a sample server on a loopback port within the test process and checks, over real HTTP, what
 * it answers on its aircraft, clock, track, help and message addresses. The fixture's server reads
 * its time from a variable that tests can move; ask() sends the plain request of an endpoint and
 * normalReply() renders the expected body from the same traffic and time. Many tests compare the
 * two byte for byte, which shows that the server passes on what the renderers give, not that the
 * rendered content is right. Other tests reach into the running server to set faults, read its
 * request log or stop it while requests come in.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "tests/tools/json_probe.h"
#include "tools/sample-server/pages.h"
#include "tools/sample-server/replies.h"
#include "tools/sample-server/sample_server.h"

namespace {

using sample::BodyFault;
using sample::Endpoint;
using sample::Faults;

// RecordsRequestsAsTheyCameOverTheWire expects this query split into its three pairs in this
// order, so a change here has to be made there too.
constexpr char kGlobalQuery[] = "/APPAPI/planeUpdateFAA.php?routetype=ICAO&FAA=1&ts=0";
constexpr char kTimeSync[] = "/APPAPI/timesync.php";
constexpr char kFlightPath[] = "/APPAPI/planeFlightPath.php";
// The track test is laid out around this moment: 1699999400 lies 600 seconds before it and
// 1800000000 far after it.
constexpr double kStartTime = 1700000000.0;

class SampleServerTest : public testing::Test {
protected:
    // start() returns an error text, or nothing on success. A fatal failure in SetUp makes the
    // framework skip the test body, so no test runs against a server that does not listen.
    void SetUp() override { ASSERT_EQ(server_.start(), std::nullopt); }

    // The port is known once the server has started, so the address is read at the call and not
    // stored in the fixture.
    httplib::Client client() const { return httplib::Client(server_.baseAddress()); }

    // Sends the usual request of an endpoint, as the client program does.
    httplib::Result ask(Endpoint endpoint, const httplib::Headers& headers = {}) const {
        httplib::Client http = client();
        switch (endpoint) {
            case Endpoint::Planes:
                return http.Post(kGlobalQuery, headers);
            case Endpoint::TimeSync:
                return http.Get(kTimeSync, headers);
            case Endpoint::FlightPath:
                // No timestamp goes with the request, so the track runs up to the server's clock;
                // normalReply() therefore renders aircraft 0 up to now_.
                return http.Get(pathQuery(), headers);
        }
        // Reached only for a value outside the three enumerators; it gives every path a return
        // value.
        return http.Get("/");
    }

    // The reply an endpoint gives without faults.
    std::string normalReply(Endpoint endpoint) const {
        switch (endpoint) {
            case Endpoint::Planes:
                // The empty query stands for what kGlobalQuery asks: ICAO route codes, no bounds,
                // and radar-sourced aircraft included. Should those defaults change, the expected
                // body would no longer match the request.
                return sample::renderPlanesReply(server_.traffic(), now_, {});
            case Endpoint::TimeSync:
                return sample::renderServerTimeReply(now_);
            case Endpoint::FlightPath:
                return sample::renderPathReply(server_.traffic().trackUntil(0, now_));
        }
        return {};
    }

    // The rest is appended as it stands, so it must bring its own "&", as in "&tmestamp=soon".
    std::string pathQuery(std::string_view rest = "") const {
        return std::string(kFlightPath) + "?adshex=" + server_.traffic().identity(0).address +
               std::string(rest);
    }

    // Atomic because the server reads it while answering, as the test thread may be writing it. It
    // is declared before server_, so it is built before the server whose clock uses it and
    // destroyed after it.
    std::atomic<double> now_{kStartTime};
    // Port 0 lets the system choose a free port, so test runs side by side do not collide. The
    // number of aircraft is checked again in GlobalQueryGivesEveryAircraftAsJson.
    sample::SampleServer server_{
        {.port = 0, .aircraft = 300, .seed = 5, .clock = [this] { return now_.load(); }}};
};

TEST_F(SampleServerTest, ServesItsBaseAddressOnLoopback) {
    EXPECT_GT(server_.port(), 0);
    EXPECT_EQ(server_.baseAddress(), "http://127.0.0.1:" + std::to_string(server_.port()));
}

TEST_F(SampleServerTest, GlobalQueryGivesEveryAircraftAsJson) {
    const auto result = ask(Endpoint::Planes);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    // Equal byte for byte because now_ stands still: the server and the test render at different
    // real moments but from the same time.
    EXPECT_EQ(result->body, normalReply(Endpoint::Planes));
    // Counted separately, since both bodies above come from the same renderer and would agree even
    // if aircraft were missing from both.
    EXPECT_EQ(json_probe::planesOf(result->body)->size(), 300u);
}

// What a bare client sends for a POST with nothing in its body: no Content-Length at all.
std::string exchangeRaw(int port, std::string_view request) {
    const int connection = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    // A refused connection or a partly sent request leaves the reply empty, which the caller then
    // sees as a wrong status line.
    if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        send(connection, request.data(), request.size(), 0) ==
            static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        // recv() gives 0 when the server closes the connection, and that is what ends the loop.
        // The request must therefore carry "Connection: close"; on a connection kept open this
        // would go on waiting after the whole reply had arrived.
        for (ssize_t n; (n = recv(connection, buffer, sizeof(buffer), 0)) > 0;) {
            reply.append(buffer, static_cast<size_t>(n));
        }
    }
    close(connection);
    return reply;
}

TEST_F(SampleServerTest, PostWithoutContentLengthIsAnsweredAtOnce) {
    const std::string reply = exchangeRaw(
        server_.port(), std::string("POST ") + kGlobalQuery +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\n")) << reply.substr(0, 200);
    // The request offers no gzip, so the plain body must be the very end of the reply. The headers
    // between it and the status line are left unchecked.
    EXPECT_TRUE(reply.ends_with(normalReply(Endpoint::Planes)));
}

TEST_F(SampleServerTest, BoundedQueryGivesTheAircraftInsideAndRefusesMalformedBounds) {
    struct Case {
        std::string query;
        int status;
        sample::PlanesQuery expected;
    };
    // The greater value comes first in each pair of bounds, as in 52.5,50.5 and then 1,-3. The
    // three refused cases hold too few numbers, an empty list, and words in place of numbers;
    // their expected query is a filler that the loop skips.
    const Case cases[] = {
        {"routetype=ICAO&bounds=60,35,30,-15&FAA=1", 200, {.bounds = {{60, 35, 30, -15}}}},
        {"routetype=IATA&bounds=52.5,50.5,1,-3&FAA=1",
         200,
         {.routeCodes = sample::RouteCodes::Iata, .bounds = {{52.5, 50.5, 1, -3}}}},
        {"routetype=ICAO&bounds=90,-90,180,-180&FAA=0",
         200,
         {.bounds = {{90, -90, 180, -180}}, .includeRadarSourced = false}},
        {"routetype=ICAO&bounds=52.5,50.5,1&FAA=1", 400, {}},
        {"routetype=ICAO&bounds=&FAA=1", 400, {}},
        {"routetype=ICAO&bounds=a,b,c,d&FAA=1", 400, {}},
    };
    httplib::Client http = client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto result = http.Post("/APPAPI/planeUpdateFAA.php?" + c.query);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        if (c.status != 200) continue;
        // The expected query is built by hand and not parsed from the text, so an error in the
        // server's parsing shows up as a different body.
        EXPECT_EQ(result->body, sample::renderPlanesReply(server_.traffic(), now_, c.expected));
    }
}

TEST_F(SampleServerTest, ClockReplyFollowsTheServerClock) {
    now_ = 1700000000.5;
    auto result = ask(Endpoint::TimeSync);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(result->body, R"({"servertime":1700000000.5})");
    // Moving the variable is enough, with no restart, because the server asks its clock again for
    // the next reply.
    now_ = 1700000123.0;
    result = ask(Endpoint::TimeSync);
    ASSERT_TRUE(result);
    // A whole number of seconds is written without a decimal part, while the half second above
    // keeps its ".5".
    EXPECT_EQ(result->body, R"({"servertime":1700000123})");
}

TEST_F(SampleServerTest, TrackRunsUpToNowOrUpToTheTimestamp) {
    const sample::Traffic& traffic = server_.traffic();
    const auto trackUntil = [&](double time) {
        return sample::renderPathReply(traffic.trackUntil(0, time));
    };
    struct Case {
        std::string target;
        int status;
        std::string body;
    };
    // A timestamp in the future is cut back to the present: 1800000000 gives the same track as
    // kStartTime. An unknown or absent address is answered with an empty track and status 200, but
    // a timestamp that is not a number is refused with 400.
    const Case cases[] = {
        {pathQuery(), 200, trackUntil(kStartTime)},
        {pathQuery("&tmestamp=1699999400"), 200, trackUntil(1699999400)},
        {pathQuery("&tmestamp=1800000000"), 200, trackUntil(kStartTime)},
        {std::string(kFlightPath) + "?adshex=nothex", 200, R"({"path":[]})"},
        {std::string(kFlightPath), 200, R"({"path":[]})"},
        {pathQuery("&tmestamp=soon"), 400, ""},
    };
    httplib::Client http = client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const auto result = http.Get(c.target);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(result->body, c.body);
        }
    }
}

TEST_F(SampleServerTest, RecordsRequestsAsTheyCameOverTheWire) {
    httplib::Client http = client();
    const httplib::Headers headers{{"Accept-Language", "fr, en-us;q=0.8"},
                                   {"User-Agent", "kestrix/1.0 (Linux; Scale/2.00)"}};
    ASSERT_TRUE(http.Post(kGlobalQuery, headers));
    ASSERT_TRUE(http.Get(pathQuery("&tmestamp=1699999400")));

    const auto requests = server_.requests().all();
    // Fatal on a wrong count, because the lines below index both entries. The requests went out
    // one after the other, so their order in the log is certain.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, kGlobalQuery);
    EXPECT_EQ(requests[0].path, "/APPAPI/planeUpdateFAA.php");
    EXPECT_EQ(requests[0].query,
              (sample::NameValueList{{"routetype", "ICAO"}, {"FAA", "1"}, {"ts", "0"}}));
    // Sent as "Accept-Language" and looked up in lower case: header names are matched without
    // regard to case.
    EXPECT_EQ(requests[0].header("accept-language"), "fr, en-us;q=0.8");
    EXPECT_EQ(requests[0].header("User-Agent"), "kestrix/1.0 (Linux; Scale/2.00)");
    // An absent header gives no value at all, which keeps it apart from a header sent empty.
    EXPECT_EQ(requests[0].header("X-Missing"), std::nullopt);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].queryValue("tmestamp"), "1699999400");
    EXPECT_EQ(requests[1].query.front().first, "adshex");

    server_.requests().clear();
    EXPECT_EQ(server_.requests().size(), 0u);
}

TEST_F(SampleServerTest, FaultsChangeTheRepliesOfTheirEndpointOnly) {
    using Check = std::function<void(const httplib::Response&)>;
    struct Case {
        const char* name;
        Endpoint endpoint;
        Faults faults;
        Check check;
    };
    const auto root = [](const httplib::Response& response) {
        return json_probe::rootOf(response.body);
    };
    // Each case sets one fault on one endpoint and checks only what that fault should alter; the
    // first two also check that the body stays as it was.
    const Case cases[] = {
        {"status",
         Endpoint::Planes,
         {.status = 503},
         [&](const httplib::Response& r) {
             EXPECT_EQ(r.status, 503);
             EXPECT_EQ(r.body, normalReply(Endpoint::Planes));
         }},
        {"content type",
         Endpoint::TimeSync,
         {.contentType = "text/html"},
         [&](const httplib::Response& r) {
             EXPECT_EQ(r.get_header_value("Content-Type"), "text/html");
             EXPECT_EQ(r.body, normalReply(Endpoint::TimeSync));
         }},
        {"malformed",
         Endpoint::FlightPath,
         {.body = BodyFault::MalformedJson},
         [&](const httplib::Response& r) { EXPECT_EQ(root(r), json_probe::Root::NotJson); }},
        {"truncated",
         Endpoint::Planes,
         {.body = BodyFault::TruncatedJson},
         [&](const httplib::Response& r) {
             EXPECT_EQ(root(r), json_probe::Root::NotJson);
             // Integer division, so an odd length rounds down: a body of 1001 bytes would be cut
             // to 500.
             EXPECT_EQ(r.body.size(), normalReply(Endpoint::Planes).size() / 2);
         }},
        {"not an object",
         Endpoint::TimeSync,
         {.body = BodyFault::NotAnObject},
         [&](const httplib::Response& r) { EXPECT_EQ(root(r), json_probe::Root::Array); }},
        {"short rows",
         Endpoint::FlightPath,
         {.body = BodyFault::ShortRows},
         [&](const httplib::Response& r) {
             const auto rows = json_probe::pathOf(r.body);
             // ASSERT_TRUE returns from the function it stands in, here the lambda, which must
             // therefore return void. It guards the two row accesses below, but a failure does not
             // end the loop over the cases.
             ASSERT_TRUE(rows && rows->size() >= 2);
             EXPECT_EQ((*rows)[0].size(), 3u);
             EXPECT_EQ((*rows)[1].size(), 2u);
         }},
        {"numbers as text",
         Endpoint::TimeSync,
         {.body = BodyFault::NumbersAsText},
         [&](const httplib::Response& r) {
             EXPECT_TRUE(json_probe::isText(json_probe::serverTimeOf(r.body).value()));
         }},
        {"missing member",
         Endpoint::Planes,
         {.body = BodyFault::MissingMember},
         [&](const httplib::Response& r) {
             EXPECT_EQ(root(r), json_probe::Root::Object);
             EXPECT_FALSE(json_probe::planesOf(r.body));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.faults().set(c.endpoint, c.faults);
        // All endpoints are asked while the fault is set, not just the faulty one, to show that
        // the others still give their normal replies.
        for (const Endpoint endpoint : sample::kEndpoints) {
            const auto result = ask(endpoint);
            ASSERT_TRUE(result);
            if (endpoint == c.endpoint) {
                c.check(*result);
            } else {
                EXPECT_EQ(result->status, 200);
                EXPECT_EQ(result->body, normalReply(endpoint));
            }
        }
        // Must come before the next case, or this fault would still be in force there. The request
        // that follows shows that clearing takes effect without a restart.
        server_.faults().clear();
        const auto mended = ask(c.endpoint);
        ASSERT_TRUE(mended);
        EXPECT_EQ(mended->body, normalReply(c.endpoint));
    }
}

TEST_F(SampleServerTest, FaultsForAllEndpoints) {
    server_.faults().setAll({.status = 500, .contentType = "text/html"});
    for (const Endpoint endpoint : sample::kEndpoints) {
        const auto result = ask(endpoint);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 500);
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/html");
    }
}

// The delay is an hour: the reply cannot come before stop() cuts the wait short, and then the
// request ends at once (cut off, as the server is going away) instead of an hour later.
TEST_F(SampleServerTest, DelayHoldsTheReplyUntilStopCutsItShort) {
    server_.faults().set(Endpoint::TimeSync, {.delay = std::chrono::hours(1)});
    std::atomic<bool> replied{false};
    std::thread asking([&] {
        // The result is dropped on purpose: the connection is cut off, so no particular reply can
        // be expected.
        ask(Endpoint::TimeSync);
        replied = true;
    });
    // Wait until the request has arrived (a guard, not a timing: it comes in microseconds).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The server logs a request before it sits out the delay, so a count of one means the request
    // is now being held.
    while (server_.requests().size() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_FALSE(replied);
    // stop() has to come before join(): the asking thread is still waiting for its reply, and
    // joining first would block for the hour.
    server_.stop();
    asking.join();
}

TEST_F(SampleServerTest, GzipsOnlyWhenOfferedAndNeverSendsBrotli) {
    struct Case {
        const char* acceptEncoding;
        const char* contentEncoding;
    };
    // Gzip is chosen even when "br" is listed first, and its name is matched in any case. A
    // quality of 0 means that a coding is refused, so "gzip;q=0, br" gets a plain reply. An empty
    // expectation means that the header is absent.
    const Case cases[] = {
        {"gzip", "gzip"}, {"br, gzip, deflate", "gzip"}, {"GZIP;q=0.5", "gzip"},
        {"br", ""},       {"gzip;q=0, br", ""},          {"identity", ""},
    };
    for (const Endpoint endpoint : sample::kEndpoints) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.acceptEncoding);
            const auto result = ask(endpoint, {{"Accept-Encoding", c.acceptEncoding}});
            ASSERT_TRUE(result);
            EXPECT_EQ(result->get_header_value("Content-Encoding"), c.contentEncoding);
            // The client undoes the gzip coding, so the body reads as the plain reply.
            EXPECT_EQ(result->body, normalReply(endpoint));
        }
    }
}

TEST_F(SampleServerTest, ServesHelpPagesThatLinkToEachOtherInTheLanguageAskedFor) {
    httplib::Client http = client();
    const auto start = http.Get("/APPAPI/help/helpnav.asp?lang=fr");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->status, 200);
    EXPECT_EQ(start->get_header_value("Content-Type"), "text/html; charset=utf-8");
    for (const char* topic : {"map.asp", "settings.asp", "bookmarks.asp"}) {
        SCOPED_TRACE(topic);
        // The language must be carried along in the links, or a reader would fall back to English
        // on the next page.
        EXPECT_NE(start->body.find(std::string("href=\"") + topic + "?lang=fr\""),
                  std::string::npos);
        const auto page = http.Get(std::string("/APPAPI/help/") + topic + "?lang=fr");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->body.find("href=\"helpnav.asp?lang=fr\""), std::string::npos);
    }
    // A language that is no language code goes back to English; an unknown page is not found.
    const auto odd = http.Get("/APPAPI/help/helpnav.asp?lang=%22%3E%3Cscript%3E");
    ASSERT_TRUE(odd);
    EXPECT_NE(odd->body.find("?lang=en\""), std::string::npos);
    // The requested value decodes to a quote and a bracket followed by a script tag; copied into a
    // link, it would end the attribute and open an element of its own.
    EXPECT_EQ(odd->body.find("<script>"), std::string::npos);
    const auto missing = http.Get("/APPAPI/help/nowhere.asp");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(SampleServerTest, TheMessagePageAnnouncesItsOwnSampleMessageUnlessToldOtherwise) {
    const auto page = client().Get(std::string(sample::kMessagePagePath));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The default message points at this same server, so its address has to contain the port that
    // was chosen at start.
    EXPECT_NE(page->body.find("<---1," + server_.baseAddress() + "/appmsg/news.html--->"),
              std::string::npos);
    const auto news = client().Get(std::string(sample::kSampleMessagePath));
    ASSERT_TRUE(news);
    EXPECT_EQ(news->status, 200);
    EXPECT_NE(news->body.find("<a href="), std::string::npos);

    // A second server beside the fixture's, with a free port of its own, set to announce message
    // 15 at an outside address. That address is only compared as text and not fetched.
    sample::SampleServer told({.port = 0,
                               .aircraft = 1,
                               .message = {.number = 15, .address = "http://m.example/15.html"}});
    ASSERT_EQ(told.start(), std::nullopt);
    const auto announced =
        httplib::Client(told.baseAddress()).Get(std::string(sample::kMessagePagePath));
    ASSERT_TRUE(announced);
    EXPECT_NE(announced->body.find("<---15,http://m.example/15.html--->"), std::string::npos);
}

TEST_F(SampleServerTest, StartOnABusyPortSaysWhy) {
    // Asks for the very port that the fixture's server is holding, so start() has to return an
    // error that names the port.
    sample::SampleServer second({.port = server_.port(), .aircraft = 1});
    const auto error = second.start();
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(std::to_string(server_.port())), std::string::npos) << *error;
}

}  // namespace
