// Two starts of the kestrix program for one home: the later one hands its URL to the running one.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "platform/foundation/folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/instance_socket.h"
#include "tests/support/running_program.h"
#include "tests/support/socket_client.h"
#include "tests/support/temp_folder.h"

namespace {

using kxtest::eventually;
using kxtest::RunningProgram;

class TwoStartsTest : public testing::Test {
protected:
    // A start of kestrix for the test's home, with these arguments.
    std::unique_ptr<RunningProgram> start(std::vector<std::string> arguments,
                                          std::optional<std::filesystem::path> errors = {}) {
        std::vector<std::string> command{KX_KESTRIX_PROGRAM, "--home", home.path().string()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return std::make_unique<RunningProgram>(
            command,
            RunningProgram::Options{{{"XDG_RUNTIME_DIR", runtime.path().string()}}, errors});
    }
    // The first start: headless, standing at one place, with a data server that never answers.
    std::unique_ptr<RunningProgram> startFirst(const std::string& url) {
        return start(
            {"--headless", "--location", "51.5,-0.1", "--server", "http://127.0.0.1:9", url},
            firstErrors);
    }
    // What the running program has written out of its user defaults.
    std::optional<int64_t> stored(const char* key) const {
        platform::UserDefaults defaults(
            platform::UserDefaults::fileIn(platform::Folders::underHome(home.path())));
        if (!defaults.hasKey(key)) return std::nullopt;
        return defaults.integerForKey(key);
    }
    std::string firstLog() const {
        std::ifstream file(firstErrors);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::filesystem::path socket() const {
        const auto data = std::filesystem::weakly_canonical(home / "data");
        return platform::InstanceAddress::of(runtime / "kestrix", data.string()).socket;
    }

    kxtest::TempFolder home;
    kxtest::TempFolder runtime;
    kxtest::TempFolder logs;
    const std::filesystem::path firstErrors = logs / "first.log";
};

TEST_F(TwoStartsTest, ALaterStartHandsItsURLToTheRunningProgramAndEnds) {
    // With none running, the start runs and takes its own URL after its launch.
    const auto first = startFirst("kskestrix:?merltest=3");
    ASSERT_TRUE(first->started());
    ASSERT_TRUE(eventually([&] { return stored("kMERLBETA") == 3; })) << firstLog();
    ASSERT_TRUE(std::filesystem::is_socket(socket()));

    const auto second = start({"kskestrix://?screen=7"});
    EXPECT_EQ(second->wait().exitCode, 0);
    EXPECT_TRUE(eventually([&] { return stored("ksPlaneDetailsScreen") == 7; })) << firstLog();

    // A message beyond the bound is refused, and the running program says so.
    kxtest::SocketClient overLong(socket());
    ASSERT_TRUE(overLong.connected());
    EXPECT_EQ(overLong.send("kskestrix://?screen=8&pad=" + std::string(5000, 'x')), 'N');
    EXPECT_TRUE(eventually([&] {
        return firstLog().find("refused a message of 5026 bytes") != std::string::npos;
    })) << firstLog();
    EXPECT_EQ(stored("ksPlaneDetailsScreen"), 7);

    // A later start with nothing to hand over does not run a second program.
    const auto withoutURL = start({"--headless"});
    EXPECT_EQ(withoutURL->wait().exitCode, 1);

    EXPECT_EQ(first->stopWith(SIGTERM).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(socket()));
}

}  // namespace
