/*
 * Drives an OperationQueue with operations that end only when the test says so, which makes the
 * states between start and finish visible. The fixture's queue runs on the main queue, so nothing
 * starts until the driver turns the loop. An operation counts until it finishes, whether it is
 * waiting or running. The last test uses a queue made without a target and checks that its blocks
 * leave the main thread.
 */
#include "platform/foundation/operation_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "tests/support/loop_driver.h"

namespace platform {
namespace {

// An operation that stays running until the test finishes it, as a network transfer does.
class HeldOperation final : public Operation {
public:
    std::atomic<bool> started{false};
    std::atomic<bool> toldCancelled{false};
    // Makes finish() callable from the tests, to end the operation from outside.
    void release() { finish(); }

protected:
    void start() override { started = true; }
    // Has to call finish() itself: an operation told to cancel while running still counts until it
    // finishes.
    void cancelled() override {
        toldCancelled = true;
        finish();
    }
};

// The driver is declared first, so it exists before the queue and is destroyed after it.
class OperationQueueTest : public testing::Test {
protected:
    kxtest::LoopDriver driver;
    std::shared_ptr<OperationQueue> queue =
        std::make_shared<OperationQueue>("com.example.ops", DispatchQueue::main());
};

TEST_F(OperationQueueTest, RunsOneAtATimeWhenLimitedToOne) {
    queue->setMaxConcurrentOperationCount(1);
    auto first = std::make_shared<HeldOperation>();
    auto second = std::make_shared<HeldOperation>();
    queue->addOperation(first);
    queue->addOperation(second);
    driver.runUntilIdle();
    EXPECT_TRUE(first->started);
    EXPECT_FALSE(second->started);
    // The waiting operation counts as well as the running one.
    EXPECT_EQ(queue->operationCount(), 2u);

    first->release();
    // Finishing the first frees the only slot, but the second starts only when the loop runs.
    driver.runUntilIdle();
    EXPECT_TRUE(second->started);
    EXPECT_EQ(queue->operationCount(), 1u);
}

TEST_F(OperationQueueTest, CancelAllStopsRunningAndQueuedOperations) {
    queue->setMaxConcurrentOperationCount(1);
    auto running = std::make_shared<HeldOperation>();
    auto waiting = std::make_shared<HeldOperation>();
    bool blockRan = false;
    queue->addOperation(running);
    queue->addOperation(waiting);
    // Waits behind two held operations, so it could run only if cancelling let the queue move on
    // to it.
    queue->addOperation([&] { blockRan = true; });
    driver.runUntilIdle();

    queue->cancelAllOperations();
    driver.runUntilIdle();
    EXPECT_TRUE(running->toldCancelled);
    EXPECT_FALSE(waiting->started);
    EXPECT_FALSE(blockRan);
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(OperationQueueTest, UnlimitedQueueStartsEverything) {
    std::vector<std::shared_ptr<HeldOperation>> operations(5);
    for (auto& operation : operations) {
        operation = std::make_shared<HeldOperation>();
        queue->addOperation(operation);
    }
    driver.runUntilIdle();
    for (auto& operation : operations)
        EXPECT_TRUE(operation->started);
    for (auto& operation : operations)
        operation->release();
    // No loop run is needed here: the count drops as soon as each operation finishes.
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST(OperationQueueOnPool, BlocksRunOffTheMainThread) {
    kxtest::LoopDriver driver;
    auto queue = OperationQueue::make("com.example.pool");
    // Atomic because the blocks may run on several pool threads at once.
    std::atomic<int> offMain{0};
    for (int i = 0; i < 8; ++i) {
        queue->addOperation([&] {
            if (!DispatchQueue::main()->isCurrent()) ++offMain;
        });
    }
    // Has to wait for the pool's work too, as the count is read right after it.
    driver.runUntilIdle();
    EXPECT_EQ(offMain.load(), 8);
    EXPECT_EQ(queue->operationCount(), 0u);
}

}  // namespace
}  // namespace platform
