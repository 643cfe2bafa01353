#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kxtest {

// Another program (one of the project's, or a desktop tool) started for a test, with its standard
// output on a pipe. Its standard error is the test's, a file when one is named, or a pipe whose
// reader is gone (as when the program's log is piped to a reader that quit). Killed and reaped
// when the object goes, unless it has been waited for.
class RunningProgram {
public:
    struct Options {
        // Set in the program's environment, over the test's own.
        std::map<std::string, std::string> environment;
        std::optional<std::filesystem::path> errorOutput;
        bool errorReaderGone = false;
    };

    // `command` is the program's path followed by its arguments.
    explicit RunningProgram(std::vector<std::string> command);
    RunningProgram(std::vector<std::string> command, const Options& options);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return pid_ > 0; }

    // Blocks until the program has written a whole line (or closed its output).
    std::string firstLine();

    // How the program ended.
    struct Ending {
        int exitCode = -1;  // -1 when a signal ended it
        int signal = 0;     // the signal that ended it, 0 when it exited
    };
    // Waits for the program to end.
    Ending wait();
    // Sends `signal`, then waits for the program to end.
    Ending stopWith(int signal);

private:
    pid_t pid_ = -1;
    int output_ = -1;
    bool exited_ = false;
};

// Waits, in real time, for something another program does; false when it has not happened
// within `seconds`.
bool eventually(const std::function<bool()>& done, double seconds = 30.0);

}  // namespace kxtest
