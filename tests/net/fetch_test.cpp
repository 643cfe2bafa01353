/*
 * Two ways of getting an HTTP reply are checked here: fetchBlocking, which holds a worker thread
 * until the answer comes, and MainThreadFetch, which hands the answer to a completion on the main
 * run loop. A RecordingTransport takes the network's place, keeping requests by index so that a
 * test can answer, fail or inspect them. Blocking fetches run on their own thread, so a test waits
 * for the request before answering it. Main-thread replies stay queued until the LoopDriver runs
 * the loop.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/foundation/run_loop.h"
#include "platform/net/blocking_fetch.h"
#include "platform/net/main_thread_fetch.h"
#include "platform/net/net_error.h"
#include "platform/net/recording_transport.h"
#include "tests/support/loop_driver.h"

namespace platform {
namespace {

// Drops every request's completion without calling it, as a transport does when it shuts down.
class DroppingTransport final : public HttpTransport {
public:
    std::shared_ptr<HttpTransfer> start(const HttpRequest&, Completion completion) override {
        // The local takes the completion over and destroys it when start returns, so nobody is
        // left who could answer.
        Completion dropped = std::move(completion);
        return std::make_shared<Transfer>();
    }
    void checkReachability(const std::string&, ReachabilityCompletion) override {}

private:
    struct Transfer final : HttpTransfer {
        void cancel() override {}
    };
};

const HttpRequest kPage("GET", "http://h.example/page");

// The fetch runs on a thread of its own; the test answers once the request has been made.
std::future<HttpResult> fetchOffTheMainThread(std::shared_ptr<HttpTransport> transport) {
    // The async policy matters: a deferred call would run inside get() on the test's own thread,
    // where fetchBlocking refuses to wait.
    return std::async(std::launch::async, [transport] { return fetchBlocking(kPage, transport); });
}

void waitForRequest(const RecordingTransport& transport) {
    // Request 0 can be answered only once it is recorded, and the worker may not have got that far
    // yet.
    while (transport.requestCount() == 0)
        std::this_thread::yield();
}

TEST(BlockingFetchTest, AWorkerThreadWaitsForTheReplyAsItCame) {
    auto transport = std::make_shared<RecordingTransport>();
    auto reply = fetchOffTheMainThread(transport);
    waitForRequest(*transport);
    EXPECT_EQ(transport->request(0).url(), kPage.url());
    // A 404 is still a reply, not an Error; judging the status is left to the caller.
    transport->respond(0, 404, "text/html", "<p>gone</p>");
    const HttpResult result = reply.get();
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(result));
    EXPECT_EQ(std::get<HttpResponse>(result).statusCode, 404);
    EXPECT_EQ(std::get<HttpResponse>(result).body, "<p>gone</p>");
}

TEST(BlockingFetchTest, ATransportErrorIsTheResult) {
    auto transport = std::make_shared<RecordingTransport>();
    auto reply = fetchOffTheMainThread(transport);
    waitForRequest(*transport);
    transport->fail(0, netError(NetErrorCode::timedOut, "The request timed out"));
    const HttpResult result = reply.get();
    ASSERT_TRUE(std::holds_alternative<Error>(result));
    EXPECT_TRUE(isNetError(std::get<Error>(result), NetErrorCode::timedOut));
}

TEST(BlockingFetchTest, ACompletionDroppedUnansweredEndsTheWaitWithAnError) {
    const HttpResult result = fetchOffTheMainThread(std::make_shared<DroppingTransport>()).get();
    ASSERT_TRUE(std::holds_alternative<Error>(result));
    EXPECT_EQ(std::get<Error>(result).localizedDescription, "The transfer ended without a reply");
}

TEST(BlockingFetchTest, TheMainThreadNeverWaitsOnTheNetwork) {
    auto transport = std::make_shared<RecordingTransport>();
    // Called directly on the test's thread, which counts as the main one. The count of 0 shows
    // that it gives up before starting a transfer.
    const HttpResult result = fetchBlocking(kPage, transport);
    EXPECT_TRUE(std::holds_alternative<Error>(result));
    EXPECT_EQ(transport->requestCount(), 0u);
}

class MainThreadFetchTest : public testing::Test {
protected:
    kxtest::LoopDriver driver;
    std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
    std::vector<HttpResult> replies;
    bool onMainThread = true;

    std::unique_ptr<MainThreadFetch> start() {
        return MainThreadFetch::start(
            kPage,
            [this](HttpResult reply) {
                // One reply on a wrong thread leaves this false for good. It also stays true when
                // no reply comes, so the number of replies needs its own check.
                onMainThread &= RunLoop::main().isCurrentThread();
                replies.push_back(std::move(reply));
            },
            transport);
    }
};

TEST_F(MainThreadFetchTest, TheReplyReachesTheMainThreadOnItsNextTurn) {
    const auto fetch = start();
    // The join ensures that respond has finished, so the empty list below means the reply is
    // queued, not late.
    std::thread([&] { transport->respond(0, 200, "text/html", "<p>hi</p>"); }).join();
    EXPECT_TRUE(replies.empty());
    driver.runUntilIdle();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(std::get<HttpResponse>(replies[0]).body, "<p>hi</p>");
    EXPECT_TRUE(onMainThread);
}

TEST_F(MainThreadFetchTest, CancellingOrDroppingItKeepsAWaitingReplyFromItsCompletion) {
    auto cancelled = start();
    auto dropped = start();
    transport->respond(0, 200, "text/html", "late");
    transport->respond(1, 200, "text/html", "late");
    // Both replies are already queued here, so stopping the transfer alone would not be enough:
    // the pending delivery must be dropped too.
    cancelled->cancel();
    dropped.reset();
    driver.runUntilIdle();
    EXPECT_TRUE(replies.empty());
    // Cancelling before the reply stops the transfer too.
    auto early = start();
    early->cancel();
    // Index 2, because the two fetches above took 0 and 1 on the same transport.
    EXPECT_EQ(transport->state(2), RecordingTransport::State::cancelled);
}

}  // namespace
}  // namespace platform
