// The traffic code over real HTTP against the sample data server on loopback.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "settings/ksSettingsManager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "tests/support/loop_driver.h"
#include "tools/sample-server/sample_server.h"
#include "traffic/data_server.h"
#include "traffic/ksFlightPathDataManager.h"
#include "traffic/ksLiveDataManager.h"
#include "traffic/ksTimeManager.h"
#include "traffic/traffic_notifications.h"

namespace {

using platform::NotificationCenter;
using sample::BodyFault;
using sample::Endpoint;
using sample::Faults;

// The driver's clock and the sample server's clock both start from this value, so they agree until
// a test moves one of them.
constexpr double kServerTime = 1'750'000'000.0;
constexpr int kAircraft = 300;

class TrafficLoopbackTest : public testing::Test {
protected:
    void SetUp() override {
        // start() gives nullopt on success. The ASSERT leaves SetUp on an error, before the
        // address of a server that did not start is handed to the traffic code.
        ASSERT_EQ(server.start(), std::nullopt);
        setDataServerBaseAddress(server.baseAddress());
        settings.setFAAData(1);
        // The last argument marks the observer as this fixture's, which is how TearDown finds it.
        // Delivery is on the posting thread, whichever that is, so the counter is atomic.
        NotificationCenter::defaultCenter().addObserver(
            kLiveDataJsonUpdatedNotification, nullptr, NotificationCenter::Delivery::postingThread,
            [this](const platform::Notification&) { ++parses; }, this);
    }
    // The observer captures this fixture and the base address is shared by the whole process, so
    // both are undone before the members are destroyed and the next test starts.
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObservers(this);
        setDataServerBaseAddress(kDefaultDataServerBaseAddress);
    }

    // Waits on real time for the server to have received `count` requests.
    void waitForRequests(size_t count) {
        // The deadline runs on the steady clock because the server works in real time, which the
        // driver's manual clock does not move. A failed ASSERT leaves only this helper; the
        // calling test goes on.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server.requests().size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GE(server.requests().size(), count);
    }

    // Members are destroyed in reverse order, so the manager goes first, while the server and the
    // driven loop still exist.
    kxtest::LoopDriver driver{kServerTime};
    sample::SampleServer server{
        {.aircraft = kAircraft, .seed = 7, .clock = [] { return kServerTime; }}};
    ksSettingsManager& settings = ksSettingsManager::sharedInstance();
    ksLiveDataManager manager;
    std::atomic<int> parses{0};
};

TEST_F(TrafficLoopbackTest, GlobalReplyFillsTheTableAndABoundedOneOnlyAdds) {
    manager.updateLiveDataFromServer();
    driver.runUntilIdle();
    EXPECT_EQ(manager.getPlaneArray().size(), static_cast<size_t>(kAircraft));
    EXPECT_TRUE(manager.hasGotGlobalData());

    manager.setMainBoundsArray(ksLiveDataManager::Bounds{60, 40, 20, -20});
    manager.updateLiveDataFromServerWithCurrentBounds();
    driver.runUntilIdle();
    // Two parses show that the bounded reply was handled too, so the unchanged count of 300 below
    // is a merge and not a lost reply.
    EXPECT_EQ(parses.load(), 2);
    EXPECT_EQ(manager.getPlaneArray().size(), static_cast<size_t>(kAircraft));

    const auto requests = server.requests().all();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    // FAA=1 comes from the setting made in SetUp, and ts=0 is what the first query carries, when
    // nothing has been received yet.
    EXPECT_EQ(requests[0].target, "/APPAPI/planeUpdateFAA.php?routetype=ICAO&FAA=1&ts=0");
    EXPECT_EQ(requests[1].queryValue("bounds"), "60,40,20,-20");
    EXPECT_TRUE(requests[1].header("User-Agent").value_or("").starts_with("kestrix/"));
    EXPECT_EQ(requests[1].header("Content-Length"), "0");
}

TEST_F(TrafficLoopbackTest, NewerRequestCancelsTheOneInFlight) {
    server.faults().set(Endpoint::Planes, Faults{.delay = std::chrono::milliseconds(300)});
    manager.updateLiveDataFromServer();
    // The first request must have reached the server before the second call. Otherwise it could be
    // cancelled unsent, and the server would count one request instead of two.
    waitForRequests(1);
    manager.updateLiveDataFromServer();
    driver.runUntilIdle();
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(parses.load(), 1);
}

TEST_F(TrafficLoopbackTest, FailedRepliesAreLoggedAndChangeNothing) {
    manager.updateLiveDataFromServer();
    driver.runUntilIdle();
    // Plain auto makes a copy of the table, so later updates cannot change what the loop compares
    // with.
    const auto before = manager.getPlaneArray();
    const Faults faults[] = {
        {.status = 500},
        {.contentType = "text/html"},
        {.body = BodyFault::MalformedJson},
        {.body = BodyFault::TruncatedJson},
    };
    for (const auto& fault : faults) {
        server.faults().set(Endpoint::Planes, fault);
        // A new capture for each fault starts its counts at zero, so one "Failed: " line is
        // expected every time round.
        platform::LogCapture log;
        manager.updateLiveDataFromServer();
        driver.runUntilIdle();
        // This has to be an ASSERT: with no line captured, the message of the next check would
        // call back() on an empty list.
        ASSERT_EQ(log.count("Failed: "), 1u);
        EXPECT_EQ(log.lines().size(), 1u) << log.lines().back();
        EXPECT_EQ(manager.getPlaneArray(), before);
    }
    EXPECT_EQ(parses.load(), 1);
}

TEST_F(TrafficLoopbackTest, ReplyThatIsNotAnObjectIsTakenAsEmpty) {
    // Unlike the faults above, this reply takes the empty-response path: it logs its own message
    // and leaves the table empty.
    server.faults().set(Endpoint::Planes, Faults{.body = BodyFault::NotAnObject});
    platform::LogCapture log;
    manager.updateLiveDataFromServer();
    driver.runUntilIdle();
    EXPECT_TRUE(log.contains("We had an empty response, probably from a fast start operation"));
    EXPECT_TRUE(manager.getPlaneArray().empty());
}

TEST_F(TrafficLoopbackTest, GlobalQueryGivesUpAfterTwentySeconds) {
    // The delay lies beyond the 20 second limit, so the query must end by itself. The wait is
    // real, and the upper bound of 29 seconds stays under the delay, so a late reply cannot pass
    // for a timeout.
    server.faults().set(Endpoint::Planes, Faults{.delay = std::chrono::seconds(30)});
    platform::LogCapture log;
    const auto started = std::chrono::steady_clock::now();
    manager.updateLiveDataFromServer();
    driver.runUntilIdle();
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(log.count("Failed: "), 1u);
    EXPECT_GT(waited, 19.0);
    EXPECT_LT(waited, 29.0);
}

TEST_F(TrafficLoopbackTest, ClockOffsetFromTheServer) {
    ksTimeManager clock;
    // The local clock is now 30.4 seconds ahead of the server's. The offset is local minus server
    // in whole seconds, so 30.
    driver.clock().set(kServerTime + 30.4);
    clock.getAndSetOffset();
    driver.runUntilIdle();
    EXPECT_EQ(clock.globalOffset(), 30);

    // The clocks have not moved, so 30 is still right: numbers sent as text must neither reset nor
    // shift the offset.
    server.faults().set(Endpoint::TimeSync, Faults{.body = BodyFault::NumbersAsText});
    clock.getAndSetOffset();
    driver.runUntilIdle();
    EXPECT_EQ(clock.globalOffset(), 30);
}

TEST_F(TrafficLoopbackTest, TrackInBothForms) {
    ksFlightPathDataManager paths;
    const std::string address = server.traffic().identity(0).address;
    paths.getPathFromServer(address);
    driver.runUntilIdle();
    const size_t whole = paths.getPathArray().size();
    EXPECT_GT(whole, 1u);
    EXPECT_EQ(paths.getHeightArray().size(), whole);

    // The cast makes the timestamp a whole number, 1749996400, so the query value can be compared
    // with to_string of the same integer.
    paths.getPathFromServer(address, static_cast<int64_t>(kServerTime) - 3600);
    driver.runUntilIdle();
    EXPECT_EQ(server.requests().all().back().queryValue("tmestamp"),
              std::to_string(static_cast<int64_t>(kServerTime) - 3600));
    EXPECT_EQ(paths.getHeightArray().size(), paths.getPathArray().size());

    // Short rows have to be left out of both arrays together: the lengths stay equal, yet fall
    // below that of the first full track.
    server.faults().set(Endpoint::FlightPath, Faults{.body = BodyFault::ShortRows});
    paths.getPathFromServer(address);
    driver.runUntilIdle();
    EXPECT_EQ(paths.getHeightArray().size(), paths.getPathArray().size());
    EXPECT_LT(paths.getPathArray().size(), whole);
}

}  // namespace
