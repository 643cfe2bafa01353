/*
 * Drives the flight-path manager against a recorded server: a test sends a track request, answers
 * it by index, then reads back the point list and the height list. A valid reply replaces both
 * lists and then posts one notification, at which the fixture records the size of the point list.
 * That record shows both how many notices came and what a handler would have seen. Other tests
 * check the request text, the skipping of bad rows and the cancelling of requests when the manager
 * goes.
 */
#include "traffic/ksFlightPathDataManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/foundation/notification_center.h"
#include "tests/traffic/recording_transport_fixture.h"
#include "traffic/traffic_notifications.h"

namespace {

using platform::Coordinate;
using platform::Json;
using platform::NotificationCenter;

class FlightPathTest : public testing::Test {
protected:
    FlightPathTest() {
        NotificationCenter::defaultCenter().addObserver(
            kPathUpdatedNotification, nullptr, NotificationCenter::Delivery::postingThread,
            [this](const platform::Notification&) {
                // What a handler of the notification reads: the whole track of that reply.
                seen.push_back(manager.getPathArray().size());
            },
            this);
    }
    // The handler captures this fixture and the centre is shared by the whole process, so a later
    // test's notification would otherwise run it on a destroyed object.
    ~FlightPathTest() override { NotificationCenter::defaultCenter().removeObservers(this); }

    // The newest request has index count() - 1, so the answer goes to the request sent just above
    // it.
    void fetchAndAnswer(const std::string& reply) {
        manager.getPathFromServer("4ca7b5");
        server.answer(server.count() - 1, reply);
    }

    // Members are destroyed in reverse order, so the manager goes while the server it sends to
    // still exists.
    kxtest::RecordedServer server;
    ksFlightPathDataManager manager;
    std::vector<size_t> seen;
};

TEST_F(FlightPathTest, BothRequestFormsOnTheWire) {
    manager.getPathFromServer("4ca7b5");
    manager.getPathFromServer("4ca7b5", 1'700'000'000'123);
    // The characters &, =, space and # become %26, %3D, %20 and %23. Left raw, the & would start a
    // second parameter and the # would end the query.
    manager.getPathFromServer("4c&a=1 #");  // an address is one value, whatever it holds
    ASSERT_EQ(server.count(), 3u);
    // Track requests run side by side, so they reach the wire in any order.
    std::set<std::string> sent;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(server.transport->request(i).method(), "GET");
        sent.insert(server.sent(i));
    }
    EXPECT_EQ(sent, (std::set<std::string>{
                        "/APPAPI/planeFlightPath.php?adshex=4ca7b5",
                        "/APPAPI/planeFlightPath.php?adshex=4ca7b5&tmestamp=1700000000123",
                        "/APPAPI/planeFlightPath.php?adshex=4c%26a%3D1%20%23",
                    }));
}

TEST(FlightPathLifetime, ADestroyedManagerCancelsItsRequestsAndHearsNoReply) {
    kxtest::RecordedServer server;
    auto manager = std::make_unique<ksFlightPathDataManager>();
    manager->getPathFromServer("4ca7b5");
    manager->getPathFromServer("4ca7b5", 1'700'000'000);
    ASSERT_EQ(server.count(), 2u);
    manager.reset();
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(server.transport->state(i), platform::RecordingTransport::State::cancelled);
        server.answer(i, R"({"path": [[51.1, -0.1, 1000]]})");  // reaches nobody
    }
}

TEST_F(FlightPathTest, ReplyReplacesBothListsInRowOrderBeforeTheNotice) {
    fetchAndAnswer(
        R"({"path": [[51.1, -0.1, 1000], [51.2, -0.2, "2000"], [51.3, -0.3, 3000.5, 9]]})");
    EXPECT_EQ(seen, std::vector<size_t>{3});
    EXPECT_EQ(manager.getPathArray(),
              (std::vector<Coordinate>{{51.1, -0.1}, {51.2, -0.2}, {51.3, -0.3}}));
    // Heights stay as the JSON values received: the text "2000" is not turned into a number. The 9
    // that follows the third height is ignored.
    EXPECT_EQ(manager.getHeightArray(), (std::vector<Json>{1000, "2000", 3000.5}));

    // The same track again replaces rather than appends.
    fetchAndAnswer(R"({"path": [[51.1, -0.1, 1000], [51.2, -0.2, "2000"], [51.3, -0.3, 3000.5]]})");
    EXPECT_EQ(manager.getPathArray().size(), 3u);
}

TEST_F(FlightPathTest, RowsWithoutAPointAreSkippedSoTheListsStayInStep) {
    // In order: a row with no height, a latitude given as text, a null latitude, and a value that
    // is no row. The last row has a numeric point, so it is kept along with its null height.
    fetchAndAnswer(
        R"({"path": [[51.1, -0.1], ["51.2", -0.2, 5], [null, 1, 2], 7, [51.4, -0.4, null]]})");
    EXPECT_EQ(manager.getPathArray(), (std::vector<Coordinate>{{51.4, -0.4}}));
    EXPECT_EQ(manager.getHeightArray(), (std::vector<Json>{nullptr}));
}

TEST_F(FlightPathTest, RepliesOfAnotherShapeChangeNothingAndPostNothing) {
    fetchAndAnswer(R"({"path": [[51.1, -0.1, 1000]]})");
    for (const char* reply : {R"({"path": {"a": 1}})", R"({"path": "none"})", R"([[1, 2, 3]])"}) {
        fetchAndAnswer(reply);
    }
    // An HTTP failure is treated like a wrong shape: the one point and the one recorded notice
    // both remain from the first reply.
    manager.getPathFromServer("4ca7b5");
    server.answer(server.count() - 1, 404, "text/html", "not found");
    EXPECT_EQ(seen, std::vector<size_t>{1});
    EXPECT_EQ(manager.getPathArray().size(), 1u);
}

TEST_F(FlightPathTest, MissingOrEmptyPathEmptiesTheLists) {
    for (const char* reply : {R"({"path": []})", R"({})"}) {
        // Refilling the lists in each round makes sure that the reply under test is what empties
        // them. A missing path counts as an empty track and is still announced, hence the final 0
        // in seen.
        fetchAndAnswer(R"({"path": [[51.1, -0.1, 1000]]})");
        fetchAndAnswer(reply);
        EXPECT_TRUE(manager.getPathArray().empty());
        EXPECT_TRUE(manager.getHeightArray().empty());
        EXPECT_EQ(seen.back(), 0u);
    }
}

}  // namespace
