// Runs the kestrix-sample-server program itself, as the demo and the integration tests do.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

namespace {

class RunningProgram {
  public:
    explicit RunningProgram(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        args.insert(args.begin(), KX_SAMPLE_SERVER_PROGRAM);
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        output_ = fds[0];
    }
    ~RunningProgram() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) close(output_);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return pid_ > 0; }

    // Blocks until the program has written a whole line (or closed its output).
    std::string firstLine() {
        std::string line;
        char c = 0;
        while (read(output_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // Waits for the program to end; gives its exit status, or -1 when a signal ended it.
    int exitStatus() {
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int stopWith(int signal) {
        kill(pid_, signal);
        return exitStatus();
    }

  private:
    pid_t pid_ = -1;
    int output_ = -1;
    bool exited_ = false;
};

TEST(SampleServerProgramTest, PrintsItsAddressThenServesUntilSignalled) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        RunningProgram program({"--port", "0", "--aircraft", "20", "--seed", "4", "--quiet",
                                "--fault-endpoint", "timesync", "--status", "503"});
        ASSERT_TRUE(program.started());
        const std::string address = program.firstLine();
        ASSERT_TRUE(std::regex_match(address, std::regex(R"(http://127\.0\.0\.1:\d+)"))) << address;

        httplib::Client http(address);
        const auto planes = http.Post("/APPAPI/planeUpdateFAA.php?routetype=ICAO&FAA=1&ts=0");
        ASSERT_TRUE(planes);
        EXPECT_EQ(planes->status, 200);
        const auto clock = http.Get("/APPAPI/timesync.php");
        ASSERT_TRUE(clock);
        EXPECT_EQ(clock->status, 503);
        http.stop();

        EXPECT_EQ(program.stopWith(signal), 0);
    }
}

TEST(SampleServerProgramTest, RefusesBadOptions) {
    RunningProgram program({"--aircraft", "50001"});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.firstLine(), "");
    EXPECT_EQ(program.exitStatus(), 2);
}

}  // namespace
