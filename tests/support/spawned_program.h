#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kxtest {

// One of the project's programs run as a child process, for the tests that run the programs
// themselves. Its standard output comes back through a pipe; its standard error is the test's,
// or a pipe whose reader is gone (as when the program's log is piped to a reader that quit).
// The child is killed and reaped when the object goes, if it is still running.
class SpawnedProgram {
public:
    enum class StandardError { inherited, readerGone };

    // `arguments[0]` is the program's path.
    explicit SpawnedProgram(std::vector<std::string> arguments,
                            StandardError standardError = StandardError::inherited);
    ~SpawnedProgram();
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;

    bool started() const { return pid_ > 0; }

    // Blocks until the program has written a whole line on its standard output (or closed it).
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
    bool reaped_ = false;
};

}  // namespace kxtest
