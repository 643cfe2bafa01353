// The crash path as real crashes take it, each in a child process: the faults themselves, on the
// installing thread and on another, a stack overflow, and a handler that fails as it runs.

#include "platform/services/crash_handler.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include "platform/services/crash_report.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// What the crash handler's stack walk does before it walks, in a child that asks for it.
std::atomic<void (*)()> beforeStackWalk{nullptr};

}  // namespace

// This test program puts its own backtrace() in front of the C library's, so that a child can
// make the handler's stack walk fail as a walk over a corrupt stack would.
extern "C" int backtrace(void** buffer, int size) {
    // First called when the handler is installed, outside any signal handler.
    static const auto library =
        reinterpret_cast<int (*)(void**, int)>(dlsym(RTLD_NEXT, "backtrace"));
    if (const auto fault = beforeStackWalk.load()) fault();
    return library(buffer, size);
}

namespace platform {
namespace {

// Writes to memory that may not be written, as a program's own fault would, rather than
// raising a signal. (Not through a null pointer, which the undefined-behaviour checks stop
// before it faults.)
void writeToForbiddenMemory() {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

// Recurses until the stack runs out. The frame's bytes, the work after the call and a limit
// the compiler cannot know keep it from making the recursion a loop or refusing it.
volatile int recursionLimit = std::numeric_limits<int>::max();
int overflowTheStack(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == recursionLimit) return 0;
    return overflowTheStack(depth + 1) + frame[0];
}

class CrashHandlerTest : public ::testing::Test {
protected:
    struct Ending {
        int signal = 0;  // the signal that ended the child; 0 when it exited
        std::optional<CrashReport> report;
    };

    // Installs the handler in a child process, which then runs `crash`. A child still running
    // after 10 s is ended by SIGALRM, which the handler does not catch.
    Ending crashChild(const std::function<void()>& crash) {
        const fs::path file = folder / "report.crash";
        fs::remove(file);
        const pid_t child = fork();
        if (child == 0) {
            alarm(10);
            if (installCrashHandler({file, "kestrix", "1.0"})) _exit(100);
            crash();
            _exit(0);  // not reached when the crash ends the child as it should
        }
        int status = 0;
        waitpid(child, &status, 0);
        Ending ending;
        if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        if (!bytes.empty())
            ending.report = decodeCrashReport(
                std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        return ending;
    }

    kxtest::TempFolder folder;
};

TEST_F(CrashHandlerTest, RealCrashesAreReportedAndEndTheProcess) {
    const struct {
        const char* what;
        void (*crash)();
        int signal;
    } cases[] = {
        {"an invalid memory access", writeToForbiddenMemory, SIGSEGV},
        {"an invalid memory access on another thread",
         [] { std::thread(writeToForbiddenMemory).join(); }, SIGSEGV},
        {"an abort on another thread", [] { std::thread(std::abort).join(); }, SIGABRT},
        // Reported from the handler's own stack, the crashed one having no room left.
        {"a stack overflow", [] { overflowTheStack(0); }, SIGSEGV},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Ending ending = crashChild(c.crash);
        EXPECT_EQ(ending.signal, c.signal) << strsignal(ending.signal);
        ASSERT_TRUE(ending.report) << "no report";
        EXPECT_EQ(ending.report->signalNumber, static_cast<std::uint32_t>(c.signal));
        EXPECT_EQ(ending.report->programName, "kestrix");
        EXPECT_GE(ending.report->frames.size(), 3u);
    }
}

// The child's crash is an invalid memory access; its handler then fails while walking the stack.
TEST_F(CrashHandlerTest, AHandlerThatFailsEndsTheProcessInsteadOfHanging) {
    const struct {
        const char* what;
        void (*fault)();
        int signal;  // what ends the child
        bool reported;
    } cases[] = {
        // A fatal signal raised in the handler waits, and the report is written.
        {"a bus error raised", [] { raise(SIGBUS); }, SIGSEGV, true},
        {"a floating-point exception raised", [] { raise(SIGFPE); }, SIGSEGV, true},
        // An abort lets its signal through to the handler again, which ends the process at once.
        {"an abort", [] { std::abort(); }, SIGABRT, false},
        // A fault of a blocked signal: the kernel ends the process at once.
        {"an invalid memory access", writeToForbiddenMemory, SIGSEGV, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Ending ending = crashChild([fault = c.fault] {
            beforeStackWalk.store(fault);
            writeToForbiddenMemory();
        });
        EXPECT_NE(ending.signal, SIGALRM) << "the child hung in its crash handler";
        EXPECT_EQ(ending.signal, c.signal) << strsignal(ending.signal);
        EXPECT_EQ(ending.report.has_value(), c.reported);
    }
}

}  // namespace
}  // namespace platform
