/*
 * Checks timers against a clock that the tests move by hand. driver.advance moves the time and
 * runs the loop on the way, while driver.clock().advance only moves the time, which leaves a timer
 * due but not yet fired. Handlers append to a shared list, so one comparison covers how often,
 * when and in what order they fired.
 */
#include "platform/foundation/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/loop_driver.h"

namespace platform {
namespace {

class TimerTest : public testing::Test {
protected:
    kxtest::LoopDriver driver;
    std::vector<double> firings;

    // The handler captures the fixture and records the loop's time at the moment of firing.
    std::shared_ptr<Timer> schedule(double interval, bool repeats) {
        return Timer::scheduled(interval, repeats,
                                [this](Timer&) { firings.push_back(driver.now()); });
    }
    double at(double offset) const { return kxtest::LoopDriver::kStart + offset; }
};

TEST_F(TimerTest, FirstFiringIsOneIntervalAfterScheduling) {
    // The returned pointer is dropped, yet the timer must still fire, so a scheduled timer does
    // not depend on its caller to stay alive.
    schedule(20, true);
    driver.advance(19.9);
    EXPECT_TRUE(firings.empty());
    driver.advance(0.1);
    EXPECT_EQ(firings, std::vector<double>{at(20)});
}

TEST_F(TimerTest, RepeatingTimerFiresEveryIntervalAndOneShotOnce) {
    auto repeating = schedule(1, true);
    auto oneShot = Timer::scheduled(2.5, false, [&](Timer&) { firings.push_back(-1); });
    driver.advance(4);
    // -1 marks the one-shot timer, due at 2.5 and so between the firings at 2 and 3. The exact
    // times show that the clock stops at each fire date instead of jumping straight to 4.
    EXPECT_EQ(firings, (std::vector<double>{at(1), at(2), -1, at(3), at(4)}));
    EXPECT_TRUE(repeating->isValid());
    EXPECT_FALSE(oneShot->isValid());
}

TEST_F(TimerTest, InvalidatedTimerNeverFiresEvenWhenAlreadyDue) {
    auto timer = schedule(1, true);
    driver.clock().advance(5);  // due, but the loop has not run yet
    timer->invalidate();
    timer->invalidate();  // idempotent
    driver.runUntilIdle();
    EXPECT_TRUE(firings.empty());
}

TEST_F(TimerTest, InvalidatingAQueuedFiringFromEarlierWorkStopsIt) {
    auto timer = schedule(1, true);
    // Queued before the timer is due, so it runs first and must stop the firing that is due in the
    // same turn of the loop.
    DispatchQueue::main()->async([&] { timer->invalidate(); });
    driver.clock().advance(1);
    driver.runUntilIdle();
    EXPECT_TRUE(firings.empty());
}

TEST_F(TimerTest, MissedFiringsCoalesceIntoOne) {
    auto timer = schedule(1, true);
    driver.clock().advance(3.5);  // the loop was busy for three intervals
    driver.runUntilIdle();
    EXPECT_EQ(firings.size(), 1u);
    // The next date stays on the timer's own grid: the firings due at 1, 2 and 3 become one at
    // 3.5, and the next is at 4, not 4.5.
    EXPECT_DOUBLE_EQ(timer->fireDate(), at(4));
}

TEST_F(TimerTest, HandlerMayInvalidateItsOwnTimer) {
    std::shared_ptr<Timer> timer = Timer::scheduled(1, true, [&](Timer& self) {
        firings.push_back(driver.now());
        self.invalidate();
    });
    // Five intervals pass, but the handler ends the timer at the first.
    driver.advance(5);
    EXPECT_EQ(firings.size(), 1u);
}

TEST_F(TimerTest, DueTimersFireInOrderOfFireDate) {
    std::vector<int> order;
    // Scheduled first but due last, so the order must come from the fire dates and not from the
    // order of creation.
    auto late = Timer::scheduled(2, false, [&](Timer&) { order.push_back(2); });
    auto early = Timer::scheduled(1, false, [&](Timer&) { order.push_back(1); });
    driver.clock().advance(3);
    driver.runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(TimerTest, WorkQueuedBeforeATimerIsDueRunsBeforeIt) {
    std::vector<std::string> order;
    auto timer = Timer::scheduled(1, false, [&](Timer&) { order.push_back("timer"); });
    DispatchQueue::main()->async([&] { order.push_back("queued"); });
    driver.advance(1);
    EXPECT_EQ(order, (std::vector<std::string>{"queued", "timer"}));
}

TEST_F(TimerTest, AfterHandsTheTaskToItsQueueWhenDue) {
    bool ran = false;
    DispatchQueue::main()->after(5, [&] { ran = true; });
    // Just short of the delay, so the task must not have run yet.
    driver.advance(4.99);
    EXPECT_FALSE(ran);
    driver.advance(0.01);
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace platform
