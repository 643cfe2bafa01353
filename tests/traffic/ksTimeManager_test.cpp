/*
 * Checks how the time manager turns a server time reply into a whole-second offset between the
 * device clock and the server. A test sends a request, sets the fake local clock and answers,
 * because the offset is taken from the clock as it stands when the reply is handled. A usable
 * reply overwrites the stored offset, while a failed or unusable one leaves it alone. The
 * remaining tests cover requests in parallel and a manager destroyed with a request pending.
 */
#include "traffic/ksTimeManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/traffic/recording_transport_fixture.h"

namespace {

class TimeManagerTest : public testing::Test {
protected:
    kxtest::RecordedServer server;
    ksTimeManager manager;

    // The clock moves between request and reply, so the offset depends on localTime and not on the
    // time of sending.
    void replyAt(double localTime, const std::string& reply) {
        manager.getAndSetOffset();
        const size_t index = server.count() - 1;
        server.driver.clock().set(localTime);
        server.answer(index, reply);
    }
};

TEST_F(TimeManagerTest, AsksTheServerClockWithAPlainGet) {
    manager.getAndSetOffset();
    ASSERT_EQ(server.count(), 1u);
    EXPECT_EQ(server.transport->request(0).method(), "GET");
    EXPECT_EQ(server.sent(0), "/APPAPI/timesync.php");
    EXPECT_EQ(server.transport->request(0).timeoutInterval(), 0.0);
}

TEST_F(TimeManagerTest, OffsetIsLocalMinusServerTruncatedTowardZero) {
    struct Case {
        double local;
        std::string reply;
        int64_t offset;
    };
    // The first two cases differ by 2.9 s either way and give 2 and -2, where rounding down would
    // give -3. The last two use the earliest and nearly the latest accepted server time. The final
    // offset is below the 32-bit minimum, so it needs 64 bits.
    const Case cases[] = {
        {1'700'000'000.9, R"({"servertime": 1699999998})", 2},
        {1'699'999'998, R"({"servertime": 1700000000.9})", -2},
        {1'700'000'030.4, R"({"servertime": 1700000000, "other": 1})", 30},
        {1'700'000'000, R"({"servertime": 1700000000.75})", 0},
        // A device clock years off still gets its offset.
        {1'700'000'000, R"({"servertime": 946684800})", 753'315'200},
        {1'700'000'000, R"({"servertime": 4133980799.5})", -2'433'980'799},
    };
    EXPECT_EQ(manager.getTime(), 0.0);  // before any reply
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        replyAt(c.local, c.reply);
        EXPECT_EQ(manager.globalOffset(), c.offset);
        EXPECT_EQ(manager.getTime(), static_cast<double>(c.offset));
    }
}

// A server time outside the years 2000 to 2100 is no clock: taking it would throw every
// dead-reckoned marker across the world.
TEST_F(TimeManagerTest, RepliesWithoutAUsableServerTimeKeepTheOffset) {
    replyAt(1'700'000'030, R"({"servertime": 1700000000})");
    // The range includes its lower end and excludes its upper: 946684800 is accepted above, but
    // 946684799.9 and 4133980800 are refused here. Text is refused even when it spells a valid
    // number.
    for (const char* reply : {R"({})", R"({"servertime": "1700000000"})", R"({"servertime": null})",
                              R"([1700000000])", R"({"servertime": 0})", R"({"servertime": 1})",
                              R"({"servertime": 946684799.9})", R"({"servertime": 4133980800})",
                              R"({"servertime": 1e15})", R"({"servertime": -1e300})"}) {
        SCOPED_TRACE(reply);
        replyAt(1'700'000'100, reply);
        EXPECT_EQ(manager.globalOffset(), 30);
    }
}

TEST_F(TimeManagerTest, FailedRequestKeepsTheEarlierOffset) {
    replyAt(1'700'000'030, R"({"servertime": 1700000000})");
    manager.getAndSetOffset();
    // The body holds a usable time that would give 1700000030 - 1700000100 = -70, so an offset of
    // 30 shows that the 503 status alone discards it.
    server.answer(server.count() - 1, 503, "application/json", R"({"servertime": 1700000100})");
    EXPECT_EQ(manager.globalOffset(), 30);
}

TEST(TimeManagerLifetime, ADestroyedManagerCancelsItsRequestAndHearsNoReply) {
    kxtest::RecordedServer server;
    auto manager = std::make_unique<ksTimeManager>();
    manager->getAndSetOffset();
    ASSERT_EQ(server.count(), 1u);
    manager.reset();
    EXPECT_EQ(server.transport->state(0), platform::RecordingTransport::State::cancelled);
    server.answer(0, R"({"servertime": 1700000000})");  // reaches nobody
}

TEST_F(TimeManagerTest, RequestsRunSideBySideAndTheLastHandledWins) {
    manager.getAndSetOffset();
    manager.getAndSetOffset();
    ASSERT_EQ(server.count(), 2u);
    server.driver.clock().set(1'700'002'000);
    // The newer request is answered first and gives 10, then the older one gives 5. The order of
    // handling decides, not the order of sending.
    server.answer(1, R"({"servertime": 1700001990})");
    server.answer(0, R"({"servertime": 1700001995})");
    EXPECT_EQ(manager.globalOffset(), 5);
}

}  // namespace
