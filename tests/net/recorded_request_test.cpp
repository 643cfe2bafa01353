/*
 * Checks JSON request operations against a transport that records requests and answers only when
 * told to, so there is no network and no real waiting. A test sends a request, looks at what was
 * recorded, then answers, fails or cancels it by its index. An answer reaches the handlers only
 * when the main loop is driven again. That separates what happens at once, such as cancelling and
 * activity counts, from what waits for the loop.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/operation_queue.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/http_client.h"
#include "platform/net/json_request_operation.h"
#include "platform/net/net_error.h"
#include "platform/net/network_activity_indicator.h"
#include "platform/net/recording_transport.h"
#include "tests/support/loop_driver.h"

namespace platform {
namespace {

using State = RecordingTransport::State;

class RecordedRequestTest : public testing::Test {
  protected:
    // Returns with the request handed to the transport but still unanswered. The handlers add to
    // the fixture's lists, so replies to several requests end up together.
    std::shared_ptr<JsonRequestOperation> send(HttpRequest request) {
        auto operation = JsonRequestOperation::make(
            std::move(request),
            [this](const Json& reply) {
                EXPECT_TRUE(RunLoop::main().isCurrentThread());
                replies.push_back(reply);
            },
            [this](const Error& error) {
                EXPECT_TRUE(RunLoop::main().isCurrentThread());
                errors.push_back(error);
            },
            transport);
        queue->addOperation(operation);
        driver.runUntilIdle();
        return operation;
    }

    kxtest::LoopDriver driver;
    std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
    std::shared_ptr<OperationQueue> queue = OperationQueue::make("com.example.requests");
    std::vector<Json> replies;
    std::vector<Error> errors;
};

TEST_F(RecordedRequestTest, RecordsTheRequestAndDeliversTheAnswer) {
    HttpRequest request("POST", "http://h/APPAPI/planeUpdateFAA.php?routetype=IATA&FAA=0&ts=0");
    request.setHeader("User-Agent", "kestrix/1.0");
    request.setTimeoutInterval(20.0);
    auto operation = send(request);

    ASSERT_EQ(transport->requestCount(), 1u);
    const HttpRequest recorded = transport->request(0);
    EXPECT_EQ(recorded.method(), "POST");
    EXPECT_EQ(recorded.url(), request.url());
    EXPECT_EQ(recorded.headers().fields(), request.headers().fields());
    EXPECT_EQ(recorded.timeoutInterval(), 20.0);
    // Driving the loop has not finished anything: the operation stays in the queue until the
    // transport is given an answer.
    EXPECT_EQ(transport->state(0), State::pending);
    EXPECT_EQ(transport->pendingCount(), 1u);
    EXPECT_EQ(queue->operationCount(), 1u);

    transport->respondWithJson(0, R"({"planes":{"4CA1FA":[1,2]}})");
    driver.runUntilIdle();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]["planes"]["4CA1FA"].size(), 2u);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(transport->state(0), State::answered);
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(RecordedRequestTest, HandsAnErrorAnswerToTheFailureHandler) {
    send(HttpRequest("GET", "http://h/APPAPI/timesync.php"));
    const Error timedOut = netError(NetErrorCode::timedOut, "The request timed out");
    transport->fail(0, timedOut);
    transport->respondWithJson(0, "{}");  // a second answer is ignored
    driver.runUntilIdle();
    // Comparing whole lists checks both that the handler got this very error and that it was
    // called just once.
    EXPECT_EQ(errors, std::vector{timedOut});
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(RecordedRequestTest, ACancelledRequestCallsNeitherHandlerWhenAnsweredLate) {
    auto operation = send(HttpRequest("GET", "http://h/x"));
    queue->cancelAllOperations();
    // Checked before the loop is driven again: cancelling reaches the transport and empties the
    // queue at once.
    EXPECT_EQ(transport->state(0), State::cancelled);
    EXPECT_EQ(transport->pendingCount(), 0u);
    EXPECT_EQ(queue->operationCount(), 0u);

    // An answer to a cancelled request must be dropped and not passed on.
    transport->respondWithJson(0, "{}");
    driver.runUntilIdle();
    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(operation->isFinished());
}

TEST_F(RecordedRequestTest, AnOperationWithoutHandlersStillFinishes) {
    auto operation =
        JsonRequestOperation::make(HttpRequest("GET", "http://h/x"), nullptr, nullptr, transport);
    queue->addOperation(operation);
    driver.runUntilIdle();
    // The answer finds no handler to call, yet it still has to finish the operation and free its
    // place in the queue.
    transport->respondWithJson(0, "[]");
    driver.runUntilIdle();
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(RecordedRequestTest, CountsRequestsInFlightInTheActivityIndicator) {
    auto& indicator = NetworkActivityIndicator::sharedManager();
    indicator.setEnabled(true);
    send(HttpRequest("GET", "http://h/a"));
    send(HttpRequest("GET", "http://h/b"));
    EXPECT_EQ(indicator.activityCount(), 2);
    EXPECT_TRUE(indicator.isNetworkActivityIndicatorVisible());
    // Disabling hides the indicator but does not touch the count, which still falls from 2 to 1
    // with the answer below.
    indicator.setEnabled(false);
    EXPECT_FALSE(indicator.isNetworkActivityIndicatorVisible());

    transport->respondWithJson(0, "{}");
    // The count drops with the answer itself, before the main loop has delivered it.
    EXPECT_EQ(indicator.activityCount(), 1);
    queue->cancelAllOperations();
    EXPECT_EQ(indicator.activityCount(), 0);
    // One decrement too many leaves the count at 0, so a later request would still raise it to 1.
    indicator.decrementActivityCount();
    EXPECT_EQ(indicator.activityCount(), 0);
    // Delivers the first answer, which is still waiting on the loop, before the fixture is taken
    // down.
    driver.runUntilIdle();
}

TEST_F(RecordedRequestTest, ClientsAndOperationsUseTheInstalledTransport) {
    // Neither the client nor the operation below is given a transport, so both must pick up this
    // one.
    setHttpTransport(transport);
    HttpClient client("http://127.0.0.1:8080");
    // Setting the block is what starts the check. The transport is asked about the host alone,
    // without scheme or port.
    client.setReachabilityStatusChangeBlock([](NetworkReachabilityStatus) {});
    queue->addOperation(JsonRequestOperation::make(
        client.requestWithMethod("GET", "/APPAPI/timesync.php"), {}, {}));
    driver.runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 1u);
    EXPECT_EQ(transport->reachabilityChecks(), std::vector<std::string>{"127.0.0.1"});

    // The setting is shared by the whole program, so it is cleared here; otherwise later tests
    // would go on using this fixture's transport.
    setHttpTransport(nullptr);
    EXPECT_NE(httpTransport(), transport);
    // The request was not answered, so it is cancelled to leave nothing in the queue.
    queue->cancelAllOperations();
}

}  // namespace
}  // namespace platform
