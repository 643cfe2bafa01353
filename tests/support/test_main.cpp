#include <gtest/gtest.h>

#include "platform/foundation/folders.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/temp_folder.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Binds the main run loop to the test runner's thread before anything else can.
    platform::RunLoop::main();
    // The process-wide stores (user defaults, settings) live in a fresh folder, never the user's.
    kxtest::TempFolder home;
    platform::Folders::useForProcess(platform::Folders::underHome(home.path()));
    // Death tests fork; re-executing keeps them sound in programs that have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
