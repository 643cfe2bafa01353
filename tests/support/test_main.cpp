#include <gtest/gtest.h>

#include "platform/foundation/folders.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/temp_folder.h"

#if defined(__SANITIZE_THREAD__)
// The drawing and text libraries hand their objects between threads (Pango's own font-loading
// thread, Cairo's recycling), so does GDBus (its worker thread and the callers' threads), and so
// does the HTTP server library of the loopback test servers
// (its worker pool), through synchronisation in their own uninstrumented code, which
// ThreadSanitizer cannot see and would report as races. Accesses those libraries make
// themselves are left out; the project's own stay in.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcairo.so.2\n"
           "called_from_lib:libfontconfig.so.1\n"
           "called_from_lib:libpango-1.0.so.0\n"
           "called_from_lib:libpangoft2-1.0.so.0\n"
           "called_from_lib:libpangocairo-1.0.so.0\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "called_from_lib:libgobject-2.0.so.0\n"
           "called_from_lib:libgio-2.0.so.0\n"
           "called_from_lib:libharfbuzz.so.0\n"
           "called_from_lib:libfreetype.so.6\n"
           // Only reports with the HTTP server library's own frames: its queue's locks must
           // stay visible, as they order the test's handlers after the test's set-up.
           "race:libcpp-httplib.so\n";
}
#endif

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
