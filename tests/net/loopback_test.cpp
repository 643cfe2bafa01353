/*
 * Sends requests through curl to a real local server and checks both what the handlers were given
 * and what the server saw. An operation goes from start() into the queue, curl transfers it in the
 * background, and the result reaches the handlers through the main loop, which runs only while a
 * test drives it. Tests use that gap to cancel between arrival and delivery. Server handlers run
 * on other threads, so data they share with a test is read after the reply or guarded by a lock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/foundation/background_work.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/curl_transport.h"
#include "platform/net/http_client.h"
#include "platform/net/json_request_operation.h"
#include "platform/net/net_error.h"
#include "platform/net/network_activity_indicator.h"
#include "tests/net/loopback_server.h"
#include "tests/support/loop_driver.h"

namespace platform {
namespace {

// A JSON array of exactly `bytes` bytes (at least 2).
std::string jsonOfSize(std::size_t bytes) {
    // Spaces between the brackets are legal JSON, so the text parses as an empty array at whatever
    // size: 4096 gives 4094 spaces and two brackets. Below 2 the unsigned subtraction would wrap
    // round.
    return "[" + std::string(bytes - 2, ' ') + "]";
}

// Transfers over loopback against a real server: real input and output, so the waits are real.
class LoopbackTest : public testing::Test {
protected:
    // What one operation's handlers were given.
    struct Outcome {
        std::vector<Json> replies;
        std::vector<Error> errors;
        // Each handler call is and-ed into this, so a single call off the main thread leaves it
        // false. It also stays true when no handler ran, so check it together with the replies or
        // errors.
        bool handledOnMainThread = true;
    };

    void SetUp() override {
        // The charset parameter is there on purpose: the reply must still pass as JSON with it.
        server.routes().Get("/APPAPI/timesync.php", [](const auto&, httplib::Response& response) {
            response.set_content(R"({"servertime":1000.5})", "application/json; charset=utf-8");
        });
    }

    // Queues an operation and returns without running the main loop, so a test can act before its
    // handlers are called. Without `via` the fixture's transport is used.
    std::shared_ptr<JsonRequestOperation> start(HttpRequest request,
                                                std::shared_ptr<HttpTransport> via = nullptr) {
        // The handlers keep this reference until they run. Adding to the end of a deque leaves
        // references to its elements valid, where a vector could move them when a later start()
        // makes it grow.
        Outcome& outcome = outcomes.emplace_back();
        auto operation = JsonRequestOperation::make(
            std::move(request),
            [&outcome](const Json& reply) {
                outcome.handledOnMainThread &= RunLoop::main().isCurrentThread();
                outcome.replies.push_back(reply);
            },
            [&outcome](const Error& error) {
                outcome.handledOnMainThread &= RunLoop::main().isCurrentThread();
                outcome.errors.push_back(error);
            },
            via ? via : transport);
        queue->addOperation(operation);
        return operation;
    }

    // Sends `request` and waits for its handler.
    Outcome send(HttpRequest request, std::shared_ptr<HttpTransport> via = nullptr) {
        start(std::move(request), std::move(via));
        driver.runUntilIdle();
        // Returned as a copy, which later requests do not change.
        return outcomes.back();
    }

    // Built by the client, so the request carries its default headers and base address.
    HttpRequest get(std::string_view path) const { return client.requestWithMethod("GET", path); }

    // Waits for `done`, for at most 10 s, without running the main loop: for what the network
    // and the server threads do by themselves.
    static bool waitFor(const std::function<bool()>& done) {
        // The steady clock is not moved by changes to the system time, so the limit stays 10 s.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so a condition that came true during the last sleep still counts after
        // the deadline.
        return done();
    }

    std::deque<Outcome> outcomes;  // outlives the driver's final drain
    kxtest::LoopDriver driver;
    kxtest::LoopbackServer server;
    std::shared_ptr<CurlTransport> transport = std::make_shared<CurlTransport>();
    // Reads the server's port and copies the transport pointer, so it has to be declared after
    // both.
    HttpClient client{server.baseAddress(), transport};
    std::shared_ptr<OperationQueue> queue = OperationQueue::make("com.example.loopback");
};

TEST_F(LoopbackTest, GetDeliversTheParsedReplyAndSendsTheDefaultHeaders) {
    const Outcome outcome = send(get("/APPAPI/timesync.php"));
    ASSERT_EQ(outcome.replies.size(), 1u);
    // 1000.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(outcome.replies[0]["servertime"].doubleValue(), 1000.5);
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_TRUE(outcome.handledOnMainThread);
    EXPECT_EQ(queue->operationCount(), 0u);

    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].target, "/APPAPI/timesync.php");
    const auto header = [&](const char* name) {
        const auto found = received[0].headers.find(name);
        return found == received[0].headers.end() ? std::string("(absent)") : found->second;
    };
    EXPECT_EQ(header("Accept-Language"), client.defaultHeaders().value("Accept-Language"));
    EXPECT_EQ(header("User-Agent"), client.defaultHeaders().value("User-Agent"));
    EXPECT_EQ(header("Accept-Encoding"), "gzip");
}

TEST_F(LoopbackTest, PostSendsTheQueryAsWrittenAndAnEmptyBody) {
    server.routes().Post("/APPAPI/planeUpdateFAA.php",
                         [](const auto&, httplib::Response& response) {
                             response.set_content(R"({"planes":{}})", "text/javascript");
                         });
    // The commas and the minus sign must arrive as they are: the target is compared below with
    // this same string, so percent-encoding them would fail the test.
    const char* const query =
        "/APPAPI/planeUpdateFAA.php?routetype=ICAO&bounds=52.5,50.5,1,-3&FAA=1";
    const Outcome outcome = send(client.requestWithMethod("POST", query));
    // If no reply came, the failure message shows the error that did, or an empty one when neither
    // handler was called.
    ASSERT_EQ(outcome.replies.size(), 1u) << (outcome.errors.empty() ? Error{} : outcome.errors[0]);
    EXPECT_EQ(outcome.replies[0]["planes"].kind(), Json::Kind::Object);

    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].target, query);
    EXPECT_EQ(received[0].body, "");
    // With no body there is no type to declare, but the length must still be sent, as 0, so that
    // the server knows not to wait for one.
    EXPECT_EQ(received[0].headers.count("Content-Type"), 0u);
    const auto length = received[0].headers.find("Content-Length");
    ASSERT_NE(length, received[0].headers.end());
    EXPECT_EQ(length->second, "0");
}

TEST_F(LoopbackTest, PostSendsItsBodyWithItsTypeAtOnce) {
    // Written on a server thread and read only after send() has returned. The reply asserted below
    // is set after this assignment, so the two do not overlap.
    std::string arrived;  // the server records requests before it reads their bodies
    server.routes().Post("/upload",
                         [&arrived](const httplib::Request& request, httplib::Response& response) {
                             arrived = request.body;
                             response.set_content(R"({"id":"1"})", "application/json");
                         });
    // Large enough that curl would otherwise wait for "100 Continue" before sending it.
    std::string body(3 * 1024 * 1024, 'x');
    // Puts a NUL, a line break and a dash at the front, so code that treats the body as text would
    // cut or change it. The explicit length 4 is needed because the NUL would otherwise end the
    // literal at once. The size stays 3,145,728 bytes.
    body.replace(0, 4, std::string("\0\r\n-", 4));
    HttpRequest request = client.requestWithMethod("POST", "/upload?kind=photo");
    request.setBody(body, "application/octet-stream");
    const Outcome outcome = send(request);
    ASSERT_EQ(outcome.replies.size(), 1u) << (outcome.errors.empty() ? Error{} : outcome.errors[0]);

    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].target, "/upload?kind=photo");
    EXPECT_EQ(arrived.size(), body.size());
    // Compared inside EXPECT_TRUE so that a failure does not print two bodies of 3 MB.
    EXPECT_TRUE(arrived == body);
    EXPECT_EQ(received[0].headers.find("Content-Type")->second, "application/octet-stream");
    EXPECT_EQ(received[0].headers.count("Expect"), 0u);
}

TEST_F(LoopbackTest, AGetWithABodyIsRefusedUnsent) {
    HttpRequest request = get("/APPAPI/timesync.php");
    request.setBody("a=1", "application/x-www-form-urlencoded");
    const Outcome outcome = send(request);
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_TRUE(isNetError(outcome.errors[0], NetErrorCode::transferFailed)) << outcome.errors[0];
    // The failure alone could also come from a transfer that broke off; the zero count shows that
    // nothing was sent.
    EXPECT_EQ(server.receivedCount(), 0u);
}

TEST_F(LoopbackTest, EachKindOfFailureReachesTheFailureHandler) {
    auto& routes = server.routes();
    routes.Get("/status", [](const auto&, httplib::Response& response) {
        // Type and body are both acceptable, so only the status can cause the failure. The routes
        // after this likewise spoil one thing each.
        response.status = 500;
        response.set_content("{}", "application/json");
    });
    routes.Get("/html", [](const auto&, httplib::Response& response) {
        response.set_content("<html></html>", "text/html");
    });
    routes.Get("/malformed", [](const auto&, httplib::Response& response) {
        response.set_content(R"({"planes":[1,)", "application/json");
    });
    routes.Get("/truncated", [](const auto&, httplib::Response& response) {
        // Promises 100 bytes, sends 13 and drops the connection.
        response.set_content_provider(100, "application/json",
                                      [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          // The 13 bytes are the whole literal. Returning false
                                          // then ends the reply 87 bytes short of the promised
                                          // length.
                                          sink.write(R"({"planes":{},)", 13);
                                          return false;
                                      });
    });
    HttpClient nobodyListens("http://127.0.0.1:" + std::to_string(kxtest::closedPort()), transport);

    // `description` is looked for as a part of the message, so a case may give just the telling
    // words, and an empty one matches whatever the message says.
    struct Case {
        HttpRequest request;
        NetErrorCode code;
        const char* description;
    };
    // "/missing" has no route, so the server itself answers 404. The last case goes to a port that
    // was just closed, so connecting fails before there is any HTTP.
    const Case cases[] = {
        {get("/status"), NetErrorCode::unacceptableStatus,
         "Expected status code in (200-299), got 500"},
        {get("/html"), NetErrorCode::unacceptableContentType,
         "Expected content type {application/json, text/json, text/javascript}, got text/html"},
        {get("/missing"), NetErrorCode::unacceptableStatus, "got 404"},
        {get("/malformed"), NetErrorCode::cannotParseBody, "JSON parse error"},
        {get("/truncated"), NetErrorCode::transferFailed, ""},
        {nobodyListens.requestWithMethod("GET", "/x"), NetErrorCode::cannotConnect,
         "Could not connect to the server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.url());
        const Outcome outcome = send(c.request);
        EXPECT_TRUE(outcome.replies.empty());
        ASSERT_EQ(outcome.errors.size(), 1u);
        EXPECT_TRUE(isNetError(outcome.errors[0], c.code)) << outcome.errors[0];
        EXPECT_NE(outcome.errors[0].localizedDescription.find(c.description), std::string::npos)
            << outcome.errors[0];
        EXPECT_TRUE(outcome.handledOnMainThread);
    }
    // A failed operation must leave the queue just as a successful one does.
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(LoopbackTest, GivesUpAfterTheRequestsOwnTimeout) {
    HttpRequest request = get("/held");
    request.setTimeoutInterval(0.5);
    // Uses start() and not send(), so that the wait below has its own limit of 10 s. "/held" is
    // not released during the test, so no reply can end the wait.
    start(request);
    // Well inside the 60 s default: only the request's own time-out ends it this soon.
    ASSERT_TRUE(driver.runUntil([&] { return !outcomes.back().errors.empty(); }, 10.0));
    EXPECT_TRUE(isNetError(outcomes.back().errors[0], NetErrorCode::timedOut))
        << outcomes.back().errors[0];
    EXPECT_TRUE(outcomes.back().replies.empty());
}

// The time-out is a limit on silence, not on the whole transfer: a reply that keeps coming may
// take longer than it, and one that stops is given up after it.
TEST_F(LoopbackTest, TheTimeoutLimitsAPauseNotAWholeReply) {
    // A quarter of the 0.4 s time-out set below, so no single pause comes near it, although the
    // pauses add up to far more.
    constexpr auto kGap = std::chrono::milliseconds(100);
    // These three let the test body tell the stalled handler, which waits on a server thread, that
    // it may end.
    std::mutex mutex;
    std::condition_variable resumed;
    bool resume = false;
    // Sized replies, which the server sends as they come, uncompressed.
    const std::string slowBody = "[0,0,0,0,0,0,0,0,0,0,0,0,0]";
    server.routes().Get("/slow", [&](const auto&, httplib::Response& response) {
        // Fourteen pieces, a tenth of a second apart: 1.4 s in all.
        response.set_content_provider(
            slowBody.size(), "application/json",
            [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(kGap);
                // The body is 27 bytes: 13 zeros, 12 commas and 2 brackets. Two at a time makes 13
                // full pieces, and at offset 26 the minimum leaves a last piece of 1, so the write
                // does not run past the end.
                return sink.write(slowBody.data() + offset,
                                  std::min<std::size_t>(2, slowBody.size() - offset));
            });
    });
    server.routes().Get("/stalled", [&](const auto&, httplib::Response& response) {
        response.set_content_provider(
            100, "application/json", [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The first call sends 3 bytes, so the next one comes with offset 3 and takes the
                // waiting branch. The time-out thus strikes in the middle of a reply, not before
                // it.
                if (offset == 0) return sink.write("[0,", 3);
                // Then nothing, until the test has seen the client give up.
                std::unique_lock lock(mutex);
                // The 10 s bound frees the server thread even if the test does not get as far as
                // setting `resume`. Either way false drops the connection, since 97 promised bytes
                // are still owed.
                resumed.wait_for(lock, std::chrono::seconds(10), [&] { return resume; });
                return false;
            });
    });

    HttpRequest slow = get("/slow");
    slow.setTimeoutInterval(0.4);
    const auto started = std::chrono::steady_clock::now();
    const Outcome slowOutcome = send(slow);
    ASSERT_EQ(slowOutcome.replies.size(), 1u)
        << (slowOutcome.errors.empty() ? Error{} : slowOutcome.errors[0]);
    EXPECT_EQ(slowOutcome.replies[0].size(), 13u);
    // Guards the test itself: had the reply come within the time-out, its success would prove
    // nothing.
    EXPECT_GT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(400))
        << "the reply took longer than the time-out";

    HttpRequest stalled = get("/stalled");
    stalled.setTimeoutInterval(0.4);
    const Outcome stalledOutcome = send(stalled);
    {
        // Set under the lock, so the change cannot fall between the handler's check of `resume`
        // and its going to sleep, where the notification would be lost.
        std::lock_guard lock(mutex);
        resume = true;
    }
    resumed.notify_all();
    EXPECT_TRUE(stalledOutcome.replies.empty());
    ASSERT_EQ(stalledOutcome.errors.size(), 1u);
    EXPECT_TRUE(isNetError(stalledOutcome.errors[0], NetErrorCode::timedOut))
        << stalledOutcome.errors[0];
    EXPECT_NE(stalledOutcome.errors[0].localizedDescription.find("nothing came for 0.4 seconds"),
              std::string::npos)
        << stalledOutcome.errors[0];
}

// Redirects are followed within http and https, but never from https down to http.
TEST_F(LoopbackTest, RedirectsNeverGoFromHttpsDownToHttp) {
    // A second server beside the fixture's plain one. Each keeps its own records, so the plain
    // server's count shows whether a request crossed over.
    kxtest::LoopbackServer secure(kxtest::LoopbackServer::Scheme::https);
    // `to` is captured by value because the route outlives this call and its arguments.
    const auto redirect = [](httplib::Server& from, const std::string& path, std::string to) {
        from.Get(path,
                 [to](const auto&, httplib::Response& response) { response.set_redirect(to); });
    };
    const std::string clock = "/APPAPI/timesync.php";
    // Answers 2000 where the plain server answers 1000.5, so the value in a reply tells which of
    // the two sent it.
    secure.routes().Get(clock, [](const auto&, httplib::Response& response) {
        response.set_content(R"({"servertime":2000})", "application/json");
    });
    redirect(secure.routes(), "/to-http", server.baseAddress() + clock);
    redirect(secure.routes(), "/to-https", secure.baseAddress() + clock);
    redirect(secure.routes(), "/to-http-by-way-of-https", secure.baseAddress() + "/to-http");
    redirect(server.routes(), "/to-https", secure.baseAddress() + clock);
    redirect(server.routes(), "/to-http", server.baseAddress() + clock);
    redirect(server.routes(), "/to-https-then-http", secure.baseAddress() + "/to-http");

    // The certificate is self-signed, so curl has to be told to accept it. The size cap is passed
    // at its default only because it comes before the certificate in the argument list.
    auto trusting = std::make_shared<CurlTransport>(CurlTransport::kDefaultMaxBodyBytes,
                                                    kxtest::kLoopbackCertificate);
    // The refused cases cover a step down as the first redirect, after a redirect that stayed on
    // https, and after one that went up from http. The rule thus has to hold at each redirect and
    // not just for the address first asked for.
    const struct {
        std::string url;
        std::optional<int> servertime;  // nothing when refused
    } cases[] = {
        {secure.baseAddress() + clock, 2000},
        {secure.baseAddress() + "/to-https", 2000},
        {server.baseAddress() + "/to-https", 2000},
        {server.baseAddress() + "/to-http", 1000},
        {secure.baseAddress() + "/to-http", std::nullopt},
        {secure.baseAddress() + "/to-http-by-way-of-https", std::nullopt},
        {server.baseAddress() + "/to-https-then-http", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Taken afresh for each case, since the count keeps growing through the loop.
        const std::size_t plainRequests = server.receivedCount();
        const Outcome outcome = send(HttpRequest("GET", c.url), trusting);
        if (c.servertime) {
            ASSERT_EQ(outcome.replies.size(), 1u)
                << (outcome.errors.empty() ? Error{} : outcome.errors[0]);
            // The plain server's 1000.5 is read as the integer 1000.
            EXPECT_EQ(outcome.replies[0]["servertime"].intValue(), *c.servertime);
            continue;
        }
        ASSERT_EQ(outcome.errors.size(), 1u);
        EXPECT_TRUE(isNetError(outcome.errors[0], NetErrorCode::redirectRefused))
            << outcome.errors[0];
        EXPECT_NE(
            outcome.errors[0].localizedDescription.find(
                "Refused a redirect from https down to http: " + server.baseAddress() + clock),
            std::string::npos)
            << outcome.errors[0];
        // Nothing of the request reached the plain server: not its path, not its headers.
        const std::size_t startedPlain = c.url.starts_with(server.baseAddress()) ? 1 : 0;
        // A case that starts on the plain server is rightly recorded there once. For
        // "/to-https-then-http" the count may grow by that 1 and no more; for cases that start on
        // https it must not grow.
        EXPECT_EQ(server.receivedCount(), plainRequests + startedPlain);
    }
}

TEST_F(LoopbackTest, DecodesGzipReplies) {
    // 200,003 bytes, nearly all of them spaces, so that compression shows clearly in the size.
    const std::string big = "[" + std::string(200'000, ' ') + "1]";
    server.routes().Get("/big", [&](const auto&, httplib::Response& response) {
        response.set_content(big, "application/json");
    });
    // The server does compress when offered gzip, so the reply below came compressed.
    httplib::Client raw("127.0.0.1", std::stoi(server.baseAddress().substr(17)));
    // Leaves the body as it crossed the wire; otherwise the size check below would measure the
    // decoded text.
    raw.set_decompress(false);
    const auto compressed = raw.Get("/big", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(compressed);
    ASSERT_EQ(compressed->get_header_value("Content-Encoding"), "gzip");
    // Less than 20,000 bytes for a reply of 200,003.
    ASSERT_LT(compressed->body.size(), big.size() / 10);

    const Outcome outcome = send(get("/big"));
    ASSERT_EQ(outcome.replies.size(), 1u);
    // The 1 stands after all the spaces, so reading it shows that the reply was decoded to its
    // end.
    EXPECT_EQ(outcome.replies[0][std::size_t{0}].intValue(), 1);
}

TEST_F(LoopbackTest, FailsRepliesLargerThanTheCapAfterDecoding) {
    constexpr std::size_t kCap = 4096;
    auto capped = std::make_shared<CurlTransport>(kCap);
    // Together with the next size this pins the limit to the byte: 4096 must pass and 4097 must
    // fail.
    const std::string atCap = jsonOfSize(kCap);
    const std::string overCap = jsonOfSize(kCap + 1);
    const std::string farOver = jsonOfSize(1 << 20);  // a few kilobytes on the wire, gzipped
    // The last part of the path picks the body; "far" matches neither comparison and falls through
    // to the largest.
    server.routes().Get(R"(/size/(\w+))",
                        [&](const httplib::Request& request, httplib::Response& response) {
                            const auto& which = request.matches[1];
                            response.set_content(which == "at"     ? atCap
                                                 : which == "over" ? overCap
                                                                   : farOver,
                                                 "application/json");
                        });

    EXPECT_EQ(send(get("/size/at"), capped).replies.size(), 1u);
    for (const char* path : {"/size/over", "/size/far"}) {
        SCOPED_TRACE(path);
        const Outcome outcome = send(get(path), capped);
        ASSERT_EQ(outcome.errors.size(), 1u);
        EXPECT_TRUE(isNetError(outcome.errors[0], NetErrorCode::bodyTooLarge)) << outcome.errors[0];
        // The message names the cap, not the size of the reply.
        EXPECT_NE(outcome.errors[0].localizedDescription.find("4096 bytes"), std::string::npos);
    }
}

TEST_F(LoopbackTest, CancellingBeforeTheReplyAbortsTheTransfer) {
    auto& indicator = NetworkActivityIndicator::sharedManager();
    auto operation = start(get("/held"));
    // Makes sure that the request is on the wire before it is cancelled. Otherwise the test could
    // pass by cancelling an operation that had not sent anything. The main loop stays idle
    // meanwhile.
    ASSERT_TRUE(waitFor([&] { return server.receivedCount() == 1; }));
    EXPECT_EQ(indicator.activityCount(), 1);

    queue->cancelAllOperations();
    // The transfer is dropped at once, not when the server answers or the time-out ends it.
    ASSERT_TRUE(waitFor([] { return BackgroundWork::outstanding() == 0; }));
    // Runs whatever the cancelled transfer left for the main loop before the final state is
    // checked.
    driver.runUntilIdle();
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(queue->operationCount(), 0u);
    EXPECT_EQ(indicator.activityCount(), 0);

    // Now the held reply can go out, and even so neither handler may be called.
    server.release();
    driver.runUntilIdle();
    EXPECT_TRUE(outcomes.back().replies.empty());
    EXPECT_TRUE(outcomes.back().errors.empty());
}

TEST_F(LoopbackTest, CancellingAfterTheReplyArrivedStillCallsNoHandler) {
    auto cancelled = start(get("/APPAPI/timesync.php"));
    // The same request again, left alone: its reply shows that the first would have been delivered
    // too, had it not been cancelled.
    start(get("/APPAPI/timesync.php"));
    // Both replies have landed and wait on the main loop, which has not run yet.
    ASSERT_TRUE(waitFor([] { return BackgroundWork::outstanding() == 0; }));
    ASSERT_EQ(server.receivedCount(), 2u);

    // Cancelled on the thread that would run the handlers and before the loop turns, so the reply
    // is dropped at the last step before delivery.
    cancelled->cancel();
    driver.runUntilIdle();
    // Outcomes stand in the order of the start() calls: 0 is the cancelled request, 1 the one left
    // alone.
    EXPECT_TRUE(outcomes[0].replies.empty());
    EXPECT_TRUE(outcomes[0].errors.empty());
    EXPECT_EQ(outcomes[1].replies.size(), 1u);
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(LoopbackTest, ATransportThatGoesAwayDropsItsTransfersUnanswered) {
    // A transport of the test's own, so that it can be destroyed while the fixture's lives on.
    auto leaving = std::make_shared<CurlTransport>();
    auto captured = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = captured;
    bool completed = false;
    auto transfer =
        leaving->start(get("/held"), [&completed, captured](HttpResult) { completed = true; });
    // The completion now holds the only strong reference, so `watch` expires exactly when the
    // completion is destroyed.
    captured.reset();
    ASSERT_TRUE(waitFor([&] { return server.receivedCount() == 1; }));

    leaving.reset();
    // Checked without waiting: the transfer must be over by the time reset() returns.
    EXPECT_EQ(BackgroundWork::outstanding(), 0);
    EXPECT_TRUE(watch.expired());  // the completion, and what it holds, are let go
    transfer->cancel();            // harmless once the transport has gone
    driver.runUntilIdle();
    // `completed` is a local that the completion refers to, so a late call would be a use after
    // the test's end as well as a wrong answer.
    EXPECT_FALSE(completed);
}

TEST_F(LoopbackTest, AHostThatResolvesIsReachable) {
    std::vector<NetworkReachabilityStatus> reported;
    // An address without a host, which gives the failing counterpart to the fixture's client.
    HttpClient noHost("http://", transport);
    client.setReachabilityStatusChangeBlock(
        [&](NetworkReachabilityStatus status) { reported.push_back(status); });
    noHost.setReachabilityStatusChangeBlock(
        [&](NetworkReachabilityStatus status) { reported.push_back(status); });
    driver.runUntilIdle();
    // Both blocks report into one list and may come in either order, so each status is counted and
    // not looked up by position. Exactly one of each also rules out repeated reports.
    EXPECT_EQ(std::ranges::count(reported, NetworkReachabilityStatus::reachable), 1);
    EXPECT_EQ(std::ranges::count(reported, NetworkReachabilityStatus::notReachable), 1);
}

}  // namespace
}  // namespace platform
