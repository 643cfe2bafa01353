#include "platform/ui/lifecycle_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <thread>

#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"

namespace platform {
namespace {

// The signals that ask the program to end: kill's default, the terminal's interrupt, and the
// hang-up that comes when the terminal or the session goes away.
constexpr int kWatchedSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the signal handler; -1 until the pipe exists.
std::atomic<int> signalPipeWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads it");

// The living watch's handler; main thread only.
const std::function<void(int)>* currentHandler = nullptr;

void onTerminationSignal(int signal) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // The write end does not block: when the pipe is full, a wake-up is already waiting in it.
    [[maybe_unused]] const ssize_t written = write(signalPipeWriteEnd.load(), &byte, 1);
    errno = savedErrno;
}

// Reads signal numbers from the pipe, for the rest of the process, and queues each one for the
// main thread.
void carrySignalsToMainLoop(int readEnd) {
    for (;;) {
        unsigned char byte = 0;
        const ssize_t count = read(readEnd, &byte, 1);
        if (count == 1) {
            RunLoop::main().post([signal = int{byte}] {
                if (currentHandler) (*currentHandler)(signal);
            });
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            log("Termination signals: the signal pipe cannot be read; SIGTERM, SIGINT and SIGHUP "
                "are no longer heard");
            return;
        }
    }
}

// Makes the pipe and starts its reader, once per process. False when there is no pipe.
bool startSignalPipe() {
    static const bool started = [] {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0 || fcntl(ends[1], F_SETFL, O_NONBLOCK) != 0) {
            log("Termination signals: no pipe for them; SIGTERM, SIGINT and SIGHUP end the "
                "program at once");
            return false;
        }
        signalPipeWriteEnd.store(ends[1]);
        std::thread(carrySignalsToMainLoop, ends[0]).detach();
        return true;
    }();
    return started;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int signal)> onSignal)
    : onSignal_(std::move(onSignal)) {
    if (currentHandler) {
        log("Termination signals: a second watch was made while one lives");
        std::abort();
    }
    currentHandler = &onSignal_;
    // The reader thread posts to the main loop, which must be bound to this thread first.
    RunLoop::main();
    if (!startSignalPipe()) return;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    static_assert(std::size(kWatchedSignals) == std::size(decltype(previous_){}));
    for (std::size_t i = 0; i < std::size(kWatchedSignals); ++i)
        sigaction(kWatchedSignals[i], &action, &previous_[i]);
    installed_ = true;
}

TerminationSignals::~TerminationSignals() {
    if (installed_) {
        for (std::size_t i = 0; i < std::size(kWatchedSignals); ++i)
            sigaction(kWatchedSignals[i], &previous_[i], nullptr);
    }
    currentHandler = nullptr;
}

}  // namespace platform
