#pragma once

#include <signal.h>

#include <functional>

namespace platform {

// While one lives, SIGTERM, SIGINT and SIGHUP (the session ending) no longer end the process at
// once: each one is handed to `onSignal` on the main run loop, so the program can terminate
// through its lifecycle. The
// signal handler itself only writes the signal's number to a pipe, the one thing it may safely
// do; a thread of its own reads the pipe and queues the call on the main loop. The previous
// handlers come back when it goes, and a signal still queued then is dropped. One at a time;
// made and destroyed on the main thread.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    std::function<void(int)> onSignal_;
    bool installed_ = false;
    struct sigaction previous_[3] = {};  // SIGTERM's, SIGINT's and SIGHUP's, in that order
};

}  // namespace platform
