/*
 * Checks what callers may rely on in the dispatch queues, groups, parallel apply and nested run
 * loop: order, thread, completion and lifetime. Work sent to the main queue runs only while the
 * main loop is driven, so those tests hold a loop driver and run it until idle before reading
 * results. The serial queue tests wait through sync or through the end of the queue instead.
 */
#include "platform/foundation/dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "tests/support/loop_driver.h"

namespace platform {
namespace {

TEST(SerialQueue, RunsTasksInOrderOnOneThreadAndSyncWaitsForEarlierWork) {
    auto queue = DispatchQueue::serial("com.example.order");
    std::vector<int> order;  // touched only on the queue
    std::thread::id worker;
    bool sameThread = true;
    for (int i = 0; i < 100; ++i) {
        queue->async([&, i] {
            if (i == 0) worker = std::this_thread::get_id();
            sameThread = sameThread && worker == std::this_thread::get_id();
            order.push_back(i);
        });
    }
    size_t seen = 0;
    // This block queues behind the 100 tasks, so all of them have run once sync returns. That also
    // lets the test thread read the plain variables below without a lock.
    queue->sync([&] { seen = order.size(); });
    EXPECT_EQ(seen, 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_TRUE(sameThread);
}

TEST(SerialQueue, KnowsWhenItIsCurrent) {
    auto queue = DispatchQueue::serial("com.example.current");
    auto other = DispatchQueue::serial("com.example.other");
    // Both start at the opposite of the expected value, so a block that never ran fails the
    // checks.
    bool onQueue = false, onOther = true;
    queue->sync([&] {
        onQueue = queue->isCurrent();
        onOther = other->isCurrent();
    });
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(onOther);
    EXPECT_FALSE(queue->isCurrent());
    EXPECT_TRUE(DispatchQueue::main()->isCurrent());
}

TEST(SerialQueueDeathTest, SyncOntoItselfIsCaught) {
    // The inner sync would wait for the outer block, which itself waits for the inner one. The
    // pattern requires the queue's label in the dying process's error output.
    EXPECT_DEATH(
        {
            auto queue = DispatchQueue::serial("com.example.self");
            queue->sync([&] { queue->sync([] {}); });
        },
        "com.example.self");
}

TEST(SerialQueue, DroppedQueueFinishesItsPendingWork) {
    std::atomic<int> ran{0};
    {
        // The only handle goes at the end of this scope and nothing else waits, so a count of 10
        // means that dropping it ran the pending tasks first. The counter is declared outside to
        // outlive them.
        auto queue = DispatchQueue::serial("com.example.dropped");
        for (int i = 0; i < 10; ++i)
            queue->async([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 10);
}

TEST(MainQueue, SyncFromAnotherThreadRunsOnTheMainLoop) {
    kxtest::LoopDriver driver;
    bool ranOnMain = false;
    bool done = false;
    DispatchQueue::global()->async([&] {
        // The pool thread blocks here until the main loop runs the block, so the test thread must
        // be driving the loop meanwhile. Both flags are written on the main thread and need no
        // atomics.
        DispatchQueue::main()->sync([&] { ranOnMain = RunLoop::main().isCurrentThread(); });
        DispatchQueue::main()->async([&] { done = true; });
    });
    driver.runUntilIdle();
    EXPECT_TRUE(done);
    EXPECT_TRUE(ranOnMain);
}

TEST(DispatchGroup, NotifiesOnceAllWorkIsDone) {
    kxtest::LoopDriver driver;
    std::atomic<int> finished{0};
    // Minus one tells a notification that never ran from one that came too early, which would give
    // 0 to 19.
    int finishedAtNotify = -1;
    {
        DispatchGroup group;  // may go away before its work is done
        for (int i = 0; i < 20; ++i)
            group.async(DispatchQueue::global(), [&] { ++finished; });
        group.notify(DispatchQueue::main(), [&] { finishedAtNotify = finished.load(); });
    }
    driver.runUntilIdle();
    EXPECT_EQ(finishedAtNotify, 20);
}

TEST(DispatchGroup, NotifyWithNothingPendingRunsAtOnceAndWaitReturns) {
    kxtest::LoopDriver driver;
    DispatchGroup group;
    group.wait();
    bool notified = false;
    group.notify(DispatchQueue::main(), [&] { notified = true; });
    driver.runUntilIdle();
    EXPECT_TRUE(notified);
}

// A waiter may destroy the group as soon as its wait returns, while the last leave is still on
// its way out (the live-data manager's destructor does so).
TEST(DispatchGroup, WaiterMayDestroyTheGroupAtOnce) {
    for (int round = 0; round < 500; ++round) {
        auto group = std::make_unique<DispatchGroup>();
        // Entered before the thread starts; otherwise wait could return at once and the worker
        // would call leave through an emptied pointer.
        group->enter();
        std::thread worker([&group] { group->leave(); });
        group->wait();
        group.reset();
        worker.join();
    }
}

TEST(DispatchApply, RunsEveryIndexOnceSideBySideAndThenReturns) {
    kxtest::LoopDriver driver;
    // No work, a single index, fewer indexes than the 3 passed below, and far more.
    for (const std::size_t count : {0u, 1u, 2u, 64u}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> runs(count);
        std::mutex mutex;
        std::vector<std::thread::id> threads;
        dispatchApply(count, DispatchQueue::global(), 3, [&](std::size_t i) {
            ++runs[i];
            std::lock_guard lock(mutex);
            threads.push_back(std::this_thread::get_id());
        });
        // Everything has run by the time the call returns.
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(runs[i].load(), 1) << i;
        EXPECT_EQ(threads.size(), count);
        driver.runUntilIdle();
    }
}

// With every thread of the pool taken, the caller runs every index itself instead of waiting
// for helpers that cannot start.
TEST(DispatchApply, FinishesWhileThePoolIsBusy) {
    kxtest::LoopDriver driver;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // Has to equal the pool's size: fewer tasks would leave a thread free, more would keep the
    // loop below spinning. An unknown hardware count is reported as 0 and gives 2.
    const unsigned poolThreads = std::max(2u, std::thread::hardware_concurrency());
    std::atomic<unsigned> blocked{0};
    for (unsigned i = 0; i < poolThreads; ++i) {
        DispatchQueue::global()->async([&blocked, released] {
            ++blocked;
            released.wait();
        });
    }
    while (blocked < poolThreads)
        std::this_thread::yield();
    std::atomic<int> ran{0};
    dispatchApply(16, DispatchQueue::global(), 4, [&](std::size_t) { ++ran; });
    EXPECT_EQ(ran.load(), 16);
    // Set only after the check, so the apply finished with the pool still taken, and before the
    // idle run, which needs the blocked tasks to end.
    release.set_value();
    driver.runUntilIdle();
}

TEST(RunLoop, NestedLoopServesTheSameQueueUntilItsConditionHolds) {
    kxtest::LoopDriver driver;
    std::vector<std::string> order;
    bool answered = false;
    DispatchQueue::main()->async([&] {
        order.push_back("prompt shown");
        DispatchQueue::main()->async([&] { order.push_back("work while waiting"); });
        DispatchQueue::main()->async([&] { answered = true; });
        // Runs inside a main queue task, yet must serve the two tasks queued just above, in order;
        // the second one ends the wait.
        RunLoop::main().runUntil([&] { return answered; });
        order.push_back("prompt answered");
    });
    driver.runUntilIdle();
    EXPECT_EQ(order,
              (std::vector<std::string>{"prompt shown", "work while waiting", "prompt answered"}));
}

}  // namespace
}  // namespace platform
