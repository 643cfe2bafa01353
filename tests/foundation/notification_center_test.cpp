/*
 * Exercises a NotificationCenter with real threads and a driven main loop. A postingThread
 * observer runs inside post on the caller's thread, while a mainQueue observer runs only when the
 * driver turns the loop. The tests then cover filtering by name and sender, and removal by token,
 * by owner, and by owner and name. Removal must also hold against a post under way and a delivery
 * already queued.
 */
#include "platform/foundation/notification_center.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/loop_driver.h"

namespace platform {
namespace {

using Delivery = NotificationCenter::Delivery;

class NotificationCenterTest : public testing::Test {
protected:
    kxtest::LoopDriver driver;
    NotificationCenter center;
};

TEST_F(NotificationCenterTest, PostingThreadObserversRunAtOnceMainQueueObserversOnTheLoop) {
    std::thread::id direct, queued;
    bool queuedRan = false;
    center.addObserver("com.example.ping", nullptr, Delivery::postingThread,
                       [&](const Notification&) { direct = std::this_thread::get_id(); });
    center.addObserver("com.example.ping", nullptr, Delivery::mainQueue, [&](const Notification&) {
        queued = std::this_thread::get_id();
        queuedRan = true;
    });

    // Posting from a second thread tells the two deliveries apart: the direct handler must record
    // the poster's id, the queued one the test thread's id.
    std::thread poster([&] { center.post("com.example.ping"); });
    const auto posterId = poster.get_id();
    poster.join();
    EXPECT_EQ(direct, posterId);
    EXPECT_FALSE(queuedRan);  // waits in the main FIFO
    driver.runUntilIdle();
    EXPECT_EQ(queued, std::this_thread::get_id());
}

TEST_F(NotificationCenterTest, SenderFilterAndPayload) {
    int fromA = 0, fromAny = 0, payload = 0;
    const int senderA = 0, senderB = 0;
    center.addObserver("n", &senderA, Delivery::postingThread,
                       [&](const Notification&) { ++fromA; });
    center.addObserver("n", nullptr, Delivery::postingThread, [&](const Notification& n) {
        ++fromAny;
        if (auto* value = std::any_cast<int>(&n.userInfo)) payload = *value;
    });
    // The first post reaches both observers and sets payload to 7. The second matches only the
    // observer with a null sender and carries no value, so payload stays 7. The third has another
    // name and reaches neither, which leaves the counts at 1 and 2.
    center.post("n", &senderA, 7);
    center.post("n", &senderB);
    center.post("other", &senderA);
    EXPECT_EQ(fromA, 1);
    EXPECT_EQ(fromAny, 2);
    EXPECT_EQ(payload, 7);
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalledAfterwards) {
    int secondCalls = 0;
    // Captured by reference and filled in after the first observer is added, so the handler sees
    // the finished token when a post runs it.
    NotificationCenter::Token second;
    center.addObserver("n", nullptr, Delivery::postingThread,
                       [&](const Notification&) { center.removeObserver(second); });
    second = center.addObserver("n", nullptr, Delivery::postingThread,
                                [&](const Notification&) { ++secondCalls; });
    // The first observer removes the second before its turn comes, so even this post must not call
    // it. The next post removes a token that is already gone.
    center.post("n");
    center.post("n");
    EXPECT_EQ(secondCalls, 0);
}

TEST_F(NotificationCenterTest, QueuedDeliveryIsDroppedWhenItsOwnerIsRemoved) {
    int calls = 0;
    const int owner = 0;
    center.addObserver(
        "n", nullptr, Delivery::mainQueue, [&](const Notification&) { ++calls; }, &owner);
    center.post("n");
    // The delivery is already in the main queue here, so the removal has to be noticed again when
    // the loop reaches it.
    center.removeObservers(&owner);
    driver.runUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(center.observerCount("n"), 0u);
}

TEST_F(NotificationCenterTest, RemovalByOwnerAndNameLeavesTheOthers) {
    const int owner = 0;
    center.addObserver(
        "a", nullptr, Delivery::postingThread, [](const Notification&) {}, &owner);
    center.addObserver(
        "b", nullptr, Delivery::postingThread, [](const Notification&) {}, &owner);
    center.removeObservers(&owner, "a");
    EXPECT_EQ(center.observerCount("a"), 0u);
    EXPECT_EQ(center.observerCount("b"), 1u);
}

TEST_F(NotificationCenterTest, RemovalWaitsForACallRunningOnAnotherThread) {
    std::atomic<bool> inHandler{false}, release{false}, handlerDone{false};
    const int owner = 0;
    center.addObserver(
        "n", nullptr, Delivery::postingThread,
        [&](const Notification&) {
            inHandler = true;
            while (!release)
                std::this_thread::yield();
            handlerDone = true;
        },
        &owner);
    std::thread poster([&] { center.post("n"); });
    // Waits until the handler is running, so that the removal cannot simply win the race and find
    // no call to wait for.
    while (!inHandler)
        std::this_thread::yield();
    std::thread remover([&] {
        center.removeObservers(&owner);
        EXPECT_TRUE(handlerDone.load());  // the owner may now be destroyed safely
    });
    // The remover may or may not have reached removeObservers by now. The check holds either way,
    // because the call must not return before the handler has.
    release = true;
    poster.join();
    remover.join();
}

}  // namespace
}  // namespace platform
