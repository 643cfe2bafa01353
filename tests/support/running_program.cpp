/*
 * Spawns a program with its standard output on a pipe, then reads that output and reports how the
 * program ended. The constructor keeps the child's pid_ and the pipe's read end; firstLine() takes
 * from the pipe, and wait(), also used by stopWith(), reaps the child and sets exited_. The
 * destructor kills and reaps a child that was not waited for. eventually() stands apart: it polls
 * a condition against real time.
 */
#include "tests/support/running_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace kxtest {
namespace {

// A variable named in changes is left out of the inherited entries and added again at the end, so
// the old value cannot win. With HOME mapped to "/tmp/x", the inherited HOME entry goes and
// "HOME=/tmp/x" is appended.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        if (!changes.contains(text.substr(0, text.find('=')))) entries.push_back(text);
    }
    for (const auto& [name, value] : changes)
        entries.push_back(name + "=" + value);
    return entries;
}

// The pointers lead into the strings themselves, so texts must outlive the result and not change
// while it is in use. The null at the end is how exec-style calls find the end of the array.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

RunningProgram::RunningProgram(std::vector<std::string> command)
    : RunningProgram(std::move(command), Options{}) {}

RunningProgram::RunningProgram(std::vector<std::string> command, const Options& options) {
    int fds[2];
    int errors[2];
    if (pipe(fds) != 0) return;
    if (options.errorReaderGone && pipe(errors) != 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in the order they are added. It gives up the read end
    // too, so that it never counts as a reader of its own output.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // A file for standard error takes precedence when both options are set.
    if (options.errorOutput) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.errorOutput->c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    } else if (options.errorReaderGone) {
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, errors[0]);
    }
    std::vector<std::string> environment = environmentWith(options.environment);
    const std::vector<char*> argv = pointersTo(command);
    const std::vector<char*> envp = pointersTo(environment);
    // posix_spawn returns its error instead of setting errno, and takes argv[0] as a path without
    // searching PATH. A pid_ of -1 tells the destructor that there is no child.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // If the parent kept this write end, firstLine() would never see the end of the output after
    // the child exits.
    close(fds[1]);
    output_ = fds[0];
    if (options.errorReaderGone) {
        // Both ends leave this process: the child's writes to standard error find no reader.
        close(errors[0]);
        close(errors[1]);
    }
}

RunningProgram::~RunningProgram() {
    // Once the child is reaped its number may be given to another process, so it must not be
    // signalled again.
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
}

std::string RunningProgram::firstLine() {
    std::string line;
    char c = 0;
    while (read(output_, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

RunningProgram::Ending RunningProgram::wait() {
    int status = 0;
    // A signal that arrives in this process can interrupt the wait, which is then simply repeated.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    exited_ = true;
    // Death by SIGKILL gives {-1, 9}, and an exit with status 3 gives {3, 0}.
    if (WIFSIGNALED(status)) return {-1, WTERMSIG(status)};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0};
}

RunningProgram::Ending RunningProgram::stopWith(int signal) {
    kill(pid_, signal);
    return wait();
}

bool eventually(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tried before the time is checked, so it runs at least once even with a
    // limit of 0 seconds.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace kxtest
