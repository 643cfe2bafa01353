/*
 * Starts a child program with its standard output on a pipe, reads that pipe and collects the
 * child's end. The constructor leaves the process id and the pipe's read end for the other
 * methods. Waiting marks the child reaped, so the destructor then only closes the pipe.
 */
#include "tests/support/spawned_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace kxtest {

SpawnedProgram::SpawnedProgram(std::vector<std::string> arguments, StandardError standardError) {
    int output[2];
    int errors[2];
    if (pipe(output) != 0) return;
    if (standardError == StandardError::readerGone && pipe(errors) != 0) {
        close(output[0]);
        close(output[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    if (standardError == StandardError::readerGone) {
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
        // A read end left open in the child would count as a reader of its own pipe.
        posix_spawn_file_actions_addclose(&actions, errors[0]);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With this write end still open, firstLine would never see the end of the output after the
    // child closed its own.
    close(output[1]);
    output_ = output[0];
    if (standardError == StandardError::readerGone) {
        // Both ends leave this process: the child's writes to standard error find no reader.
        close(errors[0]);
        close(errors[1]);
    }
}

SpawnedProgram::~SpawnedProgram() {
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
}

std::string SpawnedProgram::firstLine() {
    std::string line;
    char c = 0;
    // One byte at a time, so that whatever follows the newline stays in the pipe for the next
    // call.
    while (read(output_, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

SpawnedProgram::Ending SpawnedProgram::wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    // An exit with code 2 gives {2, 0}, a death by SIGKILL {-1, 9}.
    if (WIFSIGNALED(status)) return {-1, WTERMSIG(status)};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0};
}

SpawnedProgram::Ending SpawnedProgram::stopWith(int signal) {
    kill(pid_, signal);
    return wait();
}

}  // namespace kxtest
