/*
 * Starts real child processes to check how a URL is handed to an outside program. Small shell
 * scripts are written into a temporary folder, started, and then judged by what they recorded. A
 * spawn gives either a process id, which the test has to wait for, or an Error. The desktop opener
 * is tested with PATH swapped, so that it can find only what the test has put in the folder.
 */
#include "platform/services/url_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(UrlOpenerTest, TheUrlReachesTheProgramAsOneArgumentThatNoShellReads) {
    kxtest::TempFolder folder;
    const auto script = folder / "record-arguments";
    const auto arguments = folder / "arguments";
    // Each argument is written with a bar after it, so a URL split at its space would read "a|b"
    // where "a b" is expected.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > '"
                          << arguments.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);

    const auto marker = folder / "touched";
    // A shell reading any of this would cut the URL at the semicolon or run one of the touch
    // commands, and the marker file would give it away.
    const std::string url = "https://store.example/app?id=1&q=a b;touch " + marker.string() +
                            "&r=$(touch " + marker.string() + ")`touch " + marker.string() +
                            "`|'\"";
    auto spawned = spawnWithoutShell({script.string(), url});
    ASSERT_TRUE(std::holds_alternative<pid_t>(spawned)) << std::get<Error>(spawned);
    int status = 0;
    // The wait also makes sure the script has finished writing before its output is read.
    ASSERT_EQ(waitpid(std::get<pid_t>(spawned), &status, 0), std::get<pid_t>(spawned));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(contentsOf(arguments), url + "|");
    EXPECT_FALSE(fs::exists(marker));
}

TEST(UrlOpenerTest, AProgramThatCannotStartIsAnError) {
    auto spawned = spawnWithoutShell({"kestrix-no-such-opener", "https://store.example"});
    ASSERT_TRUE(std::holds_alternative<Error>(spawned));
    EXPECT_EQ(std::get<Error>(spawned).localizedDescription,
              "Cannot start kestrix-no-such-opener: No such file or directory");
    // An empty command line names no program, and is reported in the same way.
    EXPECT_TRUE(std::holds_alternative<Error>(spawnWithoutShell({})));
}

// Runs the test with PATH holding only `folder`, and puts PATH back after.
class PathOf {
public:
    explicit PathOf(const fs::path& folder) : saved_(std::getenv("PATH")) {
        setenv("PATH", folder.c_str(), 1);
    }
    ~PathOf() { setenv("PATH", saved_.c_str(), 1); }
    PathOf(const PathOf&) = delete;
    PathOf& operator=(const PathOf&) = delete;

private:
    std::string saved_;
};

TEST(UrlOpenerTest, TheDesktopOpenerAnswersWhetherItCouldHandTheUrlOver) {
    kxtest::TempFolder folder;
    // One opener serves both halves, so its answer has to follow the PATH in force at the call,
    // not the one at its making.
    const auto opener = desktopUrlOpener();
    {
        PathOf onlyTheFolder(folder.path());
        EXPECT_FALSE(opener("https://store.example/app"));
    }
    // A pipe: reading it waits until the stand-in opener has written to it.
    const auto handedOver = folder / "handed-over";
    ASSERT_EQ(mkfifo(handedOver.c_str(), 0600), 0);
    std::ofstream(folder / "xdg-open")
        << "#!/bin/sh\nprintf '%s' \"$1\" > '" << handedOver.string() << "'\n";
    fs::permissions(folder / "xdg-open", fs::perms::owner_all);
    {
        PathOf onlyTheFolder(folder.path());
        EXPECT_TRUE(opener("https://store.example/app"));
    }
    // The script cannot open the pipe for writing until this read opens the other end, so the
    // opener has answered without waiting for the script to finish.
    EXPECT_EQ(contentsOf(handedOver), "https://store.example/app");
}

}  // namespace
}  // namespace platform
