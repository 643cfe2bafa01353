#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Binds the main run loop to the test runner's thread before anything else can.
    platform::RunLoop::main();
    // Death tests fork; re-executing keeps them sound in programs that have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
