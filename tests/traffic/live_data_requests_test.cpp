/*
 * Checks which requests the live-data manager sends, when it sends them and what their replies
 * change. There are two queries: a global one carrying the time of the latest parse, and a bounded
 * one carrying four bounds, used for the fast start and for later refreshes. Which of them goes
 * out depends on the stored bounds, on whether a first load is complete and on whether global data
 * has arrived. A poll timer and a shorter delta timer drive them, and the tests move a fake clock
 * to make these fire. Answers are given by request index, and failures must leave table and time
 * stamp as they were.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/log.h"
#include "platform/net/net_error.h"
#include "settings/ksSettingsManager.h"
#include "tests/traffic/recording_transport_fixture.h"
#include "traffic/ksLiveDataManager.h"

namespace {

using platform::RecordingTransport;
using State = RecordingTransport::State;

// The aircraft sit under the key planes, and the row has the thirteen values that a parse
// requires. The raw string pieces join into one JSON text.
constexpr const char* kOneAircraft = R"({"planes":{"4ca7b5":["B738","EGLL-KJFK","G-ABCD","BA1",)"
                                     R"(51.5,-0.4,35000,90,450,1700000000,"7000",0,""]}})";

class LiveDataRequestsTest : public testing::Test {
protected:
    // The settings object is shared by the whole process, so it is reset before each test and
    // again after it, to keep one test's values out of the next.
    void SetUp() override { resetSettings(); }
    void TearDown() override { resetSettings(); }
    void resetSettings() {
        settings.setAutoRefresh(1);
        settings.setICAOType(0);
        settings.setFAAData(1);
    }

    std::string sent(size_t index) { return server.sent(index); }
    size_t sentCount() { return server.count(); }
    void answer(size_t index, const std::string& body = kOneAircraft) {
        server.answer(index, body);
    }

    // The server is declared first because the two references below are bound to its members, and
    // the manager last so that it is destroyed while the server still exists.
    kxtest::RecordedServer server;
    kxtest::LoopDriver& driver = server.driver;
    std::shared_ptr<RecordingTransport>& transport = server.transport;
    ksSettingsManager& settings = ksSettingsManager::sharedInstance();
    ksLiveDataManager manager;
};

// The ts value is 0 until a reply has been parsed.
constexpr const char* kFirstGlobal = "/APPAPI/planeUpdateFAA.php?routetype=ICAO&FAA=1&ts=0";

TEST_F(LiveDataRequestsTest, GlobalQueryIsAPostWithTheQueryOnlyAndATwentySecondTimeOut) {
    manager.updateLiveDataFromServer();
    ASSERT_EQ(sentCount(), 1u);
    const platform::HttpRequest request = transport->request(0);
    EXPECT_EQ(request.method(), "POST");
    EXPECT_EQ(sent(0), kFirstGlobal);
    EXPECT_EQ(request.timeoutInterval(), 20.0);
    EXPECT_TRUE(request.headers().value("User-Agent"));
    EXPECT_TRUE(request.headers().value("Accept-Language"));
}

TEST_F(LiveDataRequestsTest, QueryValuesFollowTheSettingsAndTheLatestParse) {
    struct Case {
        int icaoType, faaData;
        std::string expected;
    };
    // In these cases type 1 selects IATA, and both 0 and 2 fall back to ICAO. The last case leaves
    // type 2 and FAA 1 set, which is why the queries after the loop still say ICAO and FAA=1.
    const Case cases[] = {
        {1, 1, "/APPAPI/planeUpdateFAA.php?routetype=IATA&FAA=1&ts=0"},
        {0, 2, "/APPAPI/planeUpdateFAA.php?routetype=ICAO&FAA=2&ts=0"},  // sent as it stands
        {0, 0, "/APPAPI/planeUpdateFAA.php?routetype=ICAO&FAA=0&ts=0"},
        {2, 1, "/APPAPI/planeUpdateFAA.php?routetype=ICAO&FAA=1&ts=0"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        settings.setICAOType(cases[i].icaoType);
        settings.setFAAData(cases[i].faaData);
        manager.updateLiveDataFromServer();
        EXPECT_EQ(sent(i), cases[i].expected);
    }
    // The query carries the local time of the parse cut to whole seconds, so 1700000123.75 is sent
    // as 1700000123.
    driver.clock().set(1'700'000'123.75);
    answer(sentCount() - 1);
    manager.updateLiveDataFromServer();
    EXPECT_EQ(sent(sentCount() - 1),
              "/APPAPI/planeUpdateFAA.php?routetype=ICAO&FAA=1&ts=1700000123");
    // Past 2038 the whole seconds no longer fit in 32 bits.
    driver.clock().set(4'102'444'800.5);
    answer(sentCount() - 1);
    manager.updateLiveDataFromServer();
    EXPECT_EQ(sent(sentCount() - 1),
              "/APPAPI/planeUpdateFAA.php?routetype=ICAO&FAA=1&ts=4102444800");
}

TEST_F(LiveDataRequestsTest, BoundedQueryWritesEachBoundInItsShortestForm) {
    manager.updateLiveDataFromServer();
    answer(0);  // a global reply, so the refresh asks for the bounds
    struct Case {
        ksLiveDataManager::Bounds bounds;
        std::string text;
    };
    // Each number is written with just the digits needed to read the same value back: 1.0 becomes
    // 1, while a third needs sixteen digits.
    const Case cases[] = {
        {{52.5, 50.5, 1.0, -3.0}, "52.5,50.5,1,-3"},
        {{-0.75, 1e-7, 181.5, -181.5, 99}, "-0.75,1e-07,181.5,-181.5"},  // a fifth value is unused
        {{1.0 / 3, 0, 0, 0}, "0.3333333333333333,0,0,0"},
    };
    for (const auto& c : cases) {
        manager.setMainBoundsArray(c.bounds);
        manager.updateLiveDataFromServerWithCurrentBounds();
        const size_t last = sentCount() - 1;
        EXPECT_EQ(sent(last),
                  "/APPAPI/planeUpdateFAA.php?routetype=ICAO&bounds=" + c.text + "&FAA=1");
        EXPECT_EQ(transport->request(last).timeoutInterval(), 0.0);  // the client's default
    }
}

TEST_F(LiveDataRequestsTest, BoundsThatCannotBeWrittenSendNothing) {
    manager.updateLiveDataFromServer();
    answer(0);
    // The three are too few values, a value that is not a number and an infinite one. The count
    // stays at the one global query sent above, so no substitute goes out either.
    for (const auto& bounds : {ksLiveDataManager::Bounds{52.5, 50.5, 1.0},
                               ksLiveDataManager::Bounds{52.5, NAN, 1.0, -3.0},
                               ksLiveDataManager::Bounds{52.5, 50.5, INFINITY, -3.0}}) {
        manager.setMainBoundsArray(bounds);
        manager.updateLiveDataFromServerWithCurrentBounds();
    }
    EXPECT_EQ(sentCount(), 1u);
}

TEST_F(LiveDataRequestsTest, BoundedRefreshNeedsBoundsAndAGlobalReplyFirst) {
    manager.updateLiveDataFromServerWithCurrentBounds();
    EXPECT_EQ(sentCount(), 0u);  // no bounds stored

    manager.setMainBoundsArray(ksLiveDataManager::Bounds{52.5, 50.5, 1.0, -3.0});
    manager.updateLiveDataFromServerWithCurrentBounds();
    // No global reply yet: the bounds go out as a fast start, which stands in for it.
    EXPECT_EQ(sent(0), "/APPAPI/planeUpdateFAA.php?routetype=ICAO&bounds=52.5,50.5,1,-3&FAA=1");
    // The fast start completes the first load but leaves the global flag unset, so the next
    // refresh has to fetch every aircraft before bounded ones begin.
    answer(0);
    EXPECT_TRUE(manager.firstLoadComplete());
    EXPECT_FALSE(manager.hasGotGlobalData());

    manager.updateLiveDataFromServerWithCurrentBounds();  // still no global reply
    // The time stamp is no longer 0: parsing the fast-start reply set it, though that reply was
    // not global.
    EXPECT_EQ(sent(1), "/APPAPI/planeUpdateFAA.php?routetype=ICAO&FAA=1&ts=" +
                           std::to_string(static_cast<int64_t>(driver.now())));
    // As a full reply this lists aaaaaa alone, which removes 4ca7b5 from the table. The bounded
    // reply below brings it back, giving the two aircraft expected at the end.
    answer(1, R"({"planes":{"aaaaaa":["A320","","G-A","U1",1,1,30000,0,400,1,"",0,""]}})");
    EXPECT_TRUE(manager.hasGotGlobalData());

    // A bounded refresh adds and updates but removes nothing.
    manager.updateLiveDataFromServerWithCurrentBounds();
    EXPECT_EQ(sent(2), "/APPAPI/planeUpdateFAA.php?routetype=ICAO&bounds=52.5,50.5,1,-3&FAA=1");
    answer(2);
    EXPECT_EQ(manager.getPlaneArray().size(), 2u);
}

TEST_F(LiveDataRequestsTest, FastStartOnlyBeforeTheFirstLoad) {
    struct Case {
        std::optional<ksLiveDataManager::Bounds> bounds;
        const char* logLine;  // nullptr: the bounded query is sent
    };
    const Case cases[] = {
        {std::nullopt, "No array"},
        {ksLiveDataManager::Bounds{52.5, 50.5, 1.0}, "Out of bounds"},
        {ksLiveDataManager::Bounds{}, "Out of bounds"},
        {ksLiveDataManager::Bounds{52.5, 50.5, INFINITY, -3.0}, "Out of bounds"},
        {ksLiveDataManager::Bounds{52.5, 50.5, 1.0, -3.0}, nullptr},
    };
    for (const auto& c : cases) {
        ksLiveDataManager fresh;
        platform::LogCapture log;
        const size_t before = sentCount();
        fresh.updateLiveDataFromServerWithBounds(c.bounds);
        // The bounds are stored even when they are refused for sending.
        EXPECT_EQ(fresh.mainBoundsArray(), c.bounds);
        EXPECT_FALSE(fresh.hasGotGlobalData());
        if (c.logLine) {
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.logLine});
            // Refused bounds mark the first load as complete at once, so the next query can be the
            // global one. Bounds that were sent leave it open until the reply arrives.
            EXPECT_TRUE(fresh.firstLoadComplete());
            EXPECT_EQ(sentCount(), before);
        } else {
            EXPECT_FALSE(fresh.firstLoadComplete());
            EXPECT_EQ(sentCount(), before + 1);
        }
    }
    // After the first load a fast start neither sends nor stores.
    manager.updateLiveDataFromServer();
    answer(sentCount() - 1);
    const size_t before = sentCount();
    manager.updateLiveDataFromServerWithBounds(ksLiveDataManager::Bounds{1, 2, 3, 4});
    EXPECT_EQ(sentCount(), before);
    // This manager was never given bounds, so an empty value shows that the late fast start did
    // not store its own.
    EXPECT_FALSE(manager.mainBoundsArray());
}

// The fast start's reply stands in for the global one: it is parsed as a full reply, removing
// what it does not list, though it does not count as global.
TEST_F(LiveDataRequestsTest, FastStartReplyIsParsedAsAFullOne) {
    platform::LogCapture log;
    manager.updateLiveDataFromServerWithBounds(ksLiveDataManager::Bounds{52.5, 50.5, 1.0, -3.0});
    answer(0);
    EXPECT_TRUE(log.contains("Live data: 1 aircraft in a full reply, 1 in the table"));
    EXPECT_TRUE(manager.firstLoadComplete());
    EXPECT_FALSE(manager.hasGotGlobalData());
}

// Bounds that cannot be sent end the fast start as a short array does, so the next tick asks for
// every aircraft instead of trying the same bounds for ever.
TEST_F(LiveDataRequestsTest, FastStartWithBoundsThatAreNotNumbersLetsTheGlobalQueryTakeOver) {
    platform::LogCapture log;
    manager.updateLiveDataFromServerWithBounds(ksLiveDataManager::Bounds{52.5, NAN, 1.0, -3.0});
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Out of bounds"});
    EXPECT_TRUE(manager.firstLoadComplete());
    EXPECT_EQ(sentCount(), 0u);
    // The first load already counts as complete, so this tick skips the fast start and sends the
    // global query, with ts=0 because nothing has been parsed.
    manager.updateLiveDataFromServerWithTimer();
    ASSERT_EQ(sentCount(), 1u);
    EXPECT_EQ(sent(0), kFirstGlobal);
}

TEST_F(LiveDataRequestsTest, PollTickBeforeTheFirstLoadRunsTheFastStart) {
    manager.setMainBoundsArray(ksLiveDataManager::Bounds{52.5, 50.5, 1.0, -3.0});
    platform::LogCapture log;
    manager.updateLiveDataFromServerWithTimer();
    EXPECT_TRUE(log.contains("Not got it, starting fast start"));
    EXPECT_EQ(sent(0), "/APPAPI/planeUpdateFAA.php?routetype=ICAO&bounds=52.5,50.5,1,-3&FAA=1");
}

TEST_F(LiveDataRequestsTest, StartTimerTwiceKeepsOneSetOfTimersAndTheNewestRequest) {
    manager.startTimer();
    const auto firstPoll = manager.pollTimer();
    const auto firstDelta = manager.deltaTimer();
    // Draining the loop here puts the first request on the wire, so that the second startTimer()
    // has a running request to cancel.
    driver.runUntilIdle();  // the first request is in flight
    manager.startTimer();
    EXPECT_EQ(sentCount(), 2u);
    EXPECT_EQ(sent(0), kFirstGlobal);
    EXPECT_EQ(sent(1), kFirstGlobal);
    // The cancelling takes effect on the loop, so the states are read after it has run.
    driver.runUntilIdle();
    EXPECT_EQ(transport->state(0), State::cancelled);
    EXPECT_EQ(transport->state(1), State::pending);
    EXPECT_FALSE(firstPoll->isValid());
    EXPECT_FALSE(firstDelta->isValid());
    EXPECT_TRUE(manager.pollTimer()->isValid());
    EXPECT_TRUE(manager.deltaTimer()->isValid());

    // A cancelled request's late reply is never parsed.
    transport->respondWithJson(0, kOneAircraft);
    driver.runUntilIdle();
    EXPECT_TRUE(manager.getPlaneArray().empty());
}

TEST_F(LiveDataRequestsTest, TimersDriveTheGlobalQueryAndTheBoundedRefresh) {
    manager.startTimer();
    answer(0);
    // Without stored bounds a delta tick sends nothing, so they must be set before the clock
    // moves.
    manager.setMainBoundsArray(ksLiveDataManager::Bounds{52.5, 50.5, 1.0, -3.0});
    driver.advance(20);  // delta tick: a bounded refresh
    ASSERT_EQ(sentCount(), 2u);
    EXPECT_NE(sent(1).find("bounds="), std::string::npos);
    answer(1);
    // The refreshes at 40, 60, 80 and 100 s are requests 2 to 5, and the global query at 120 s is
    // request 6. The delta tick also due at 120 s sends nothing, because the poll tick restarts
    // its count.
    driver.advance(100);  // 120 s: the poll tick's global query, and four more refreshes before it
    ASSERT_EQ(sentCount(), 7u);
    EXPECT_NE(sent(6).find("&ts="), std::string::npos);
    // The poll tick restarted the 20 s count.
    EXPECT_DOUBLE_EQ(manager.deltaTimer()->fireDate(), driver.now() + 20);
}

TEST_F(LiveDataRequestsTest, WithoutAutoRefreshPollTicksSendNothingAndStopTheRefresh) {
    settings.setAutoRefresh(0);
    manager.startTimer();  // still asks for every aircraft
    answer(0);
    manager.setMainBoundsArray(ksLiveDataManager::Bounds{52.5, 50.5, 1.0, -3.0});
    driver.advance(120);
    const size_t atFirstPoll = sentCount();  // the refreshes before the poll tick
    // One global query at the start, then refreshes at 20, 40, 60, 80 and 100 s. The poll tick at
    // 120 s stops the delta timer before a sixth.
    EXPECT_EQ(atFirstPoll, 1u + 5u);
    EXPECT_FALSE(manager.deltaTimer()->isValid());
    // Two more poll periods pass without a request.
    driver.advance(240);
    EXPECT_EQ(sentCount(), atFirstPoll);
    // The setting holds back the poll ticks, not a direct call, which still sends the global
    // query.
    manager.updateLiveDataFromServer();
    EXPECT_EQ(sent(sentCount() - 1).find("&ts="), sent(0).find("&ts="));
}

// Auto Refresh is off only at 0: any other value keeps the poll ticks asking.
TEST_F(LiveDataRequestsTest, PollTicksAskForEveryAircraftWithAutoRefreshAtAnyValueButZero) {
    settings.setAutoRefresh(2);
    manager.startTimer();
    answer(0);
    driver.advance(120);
    ASSERT_EQ(sentCount(), 2u);  // no bounds stored: the refreshes send nothing
    EXPECT_NE(sent(1).find("&ts="), std::string::npos);
    EXPECT_TRUE(manager.deltaTimer()->isValid());
}

TEST_F(LiveDataRequestsTest, StopTimerStopsBothTimers) {
    manager.startTimer();
    answer(0);
    // With a global reply and bounds in place, a running delta timer would send refreshes, so the
    // unchanged count proves that it has stopped.
    manager.setMainBoundsArray(ksLiveDataManager::Bounds{52.5, 50.5, 1.0, -3.0});
    manager.stopTimer();
    EXPECT_FALSE(manager.pollTimer()->isValid());
    EXPECT_FALSE(manager.deltaTimer()->isValid());
    driver.advance(600);
    EXPECT_EQ(sentCount(), 1u);
}

TEST_F(LiveDataRequestsTest, RequestQueuedBeforeStopTimerStillCompletes) {
    manager.startTimer();
    // Stopping the timers does not cancel the request already queued, and its reply is still
    // parsed into the table.
    manager.stopTimer();
    EXPECT_FALSE(manager.pollTimer()->isValid());
    answer(0);
    EXPECT_EQ(manager.getPlaneArray().size(), 1u);
}

TEST_F(LiveDataRequestsTest, FailuresAreLoggedAndChangeNothing) {
    manager.updateLiveDataFromServer();
    answer(0);
    struct Case {
        std::function<void(size_t)> reply;
        std::string logged;
    };
    // In order: an error status with valid JSON, a good status with the wrong content type, JSON
    // that breaks off, and a transport error whose own text must appear in the log.
    const Case cases[] = {
        {[&](size_t i) { transport->respond(i, 500, "application/json", "{}"); }, "Failed: "},
        {[&](size_t i) { transport->respond(i, 200, "text/html", "<html>"); }, "Failed: "},
        {[&](size_t i) { transport->respondWithJson(i, R"({"planes":{"a":)"); }, "Failed: "},
        {[&](size_t i) {
             transport->fail(i, platform::netError(platform::NetErrorCode::timedOut, "timed out"));
         },
         "Failed: timed out"},
    };
    // The table and the time stamp come from the successful reply above, so a failure that cleared
    // or replaced either would show.
    const auto before = manager.getPlaneArray();
    const auto stamp = manager.timeStamp();
    for (const auto& c : cases) {
        platform::LogCapture log;
        manager.updateLiveDataFromServer();
        c.reply(sentCount() - 1);
        driver.runUntilIdle();
        ASSERT_EQ(log.lines().size(), 1u);
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(log.lines()[0].rfind(c.logged, 0), 0u) << log.lines()[0];
        EXPECT_EQ(manager.getPlaneArray(), before);
        EXPECT_EQ(manager.timeStamp(), stamp);
    }
}

TEST_F(LiveDataRequestsTest, ReplyThatIsNotAnObjectIsAnEmptyReply) {
    platform::LogCapture log;
    manager.updateLiveDataFromServer();
    // The reply is valid JSON, so it is not a failure: it completes the first load, but it brings
    // no aircraft and does not count as global data.
    answer(0, R"([1, 2, 3])");
    EXPECT_TRUE(log.contains("We had an empty response, probably from a fast start operation"));
    EXPECT_TRUE(manager.firstLoadComplete());
    EXPECT_FALSE(manager.hasGotGlobalData());
}

}  // namespace
