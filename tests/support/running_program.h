#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kxtest {

// Another program, started for a test with its standard output on a pipe and its standard error
// in a file when one is named. Killed when the object goes, unless it has been waited for.
class RunningProgram {
public:
    struct Options {
        // Set in the program's environment, over the test's own.
        std::map<std::string, std::string> environment;
        std::optional<std::filesystem::path> errorOutput;
    };

    // `command` is the program's path followed by its arguments.
    explicit RunningProgram(std::vector<std::string> command, const Options& options = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return pid_ > 0; }

    // Blocks until the program has written a whole line (or closed its output).
    std::string firstLine();

    // Waits for the program to end; gives its exit status, or -1 when a signal ended it.
    int exitStatus();
    int stopWith(int signal);

private:
    pid_t pid_ = -1;
    int output_ = -1;
    bool exited_ = false;
};

// Waits, in real time, for something another program does; false when it has not happened
// within `seconds`.
bool eventually(const std::function<bool()>& done, double seconds = 30.0);

}  // namespace kxtest
