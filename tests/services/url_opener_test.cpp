#include "platform/services/url_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/foundation/log.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A script that writes its arguments, each followed by "|", to `arguments`.
fs::path argumentRecorder(const kxtest::TempFolder& folder, const fs::path& arguments) {
    const auto script = folder / "record-arguments";
    std::ofstream(folder / "record-arguments.tmp")
        << "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > '" << arguments.string()
        << ".part' && mv '" << arguments.string() << ".part' '" << arguments.string() << "'\n";
    fs::rename(folder / "record-arguments.tmp", script);
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

// Waits, for at most 10 s, for a program started in the background to write `file`.
bool appears(const fs::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return fs::exists(file);
}

TEST(UrlOpenerTest, TheUrlReachesTheProgramAsOneArgumentThatNoShellReads) {
    kxtest::TempFolder folder;
    const auto arguments = folder / "arguments";
    const auto script = argumentRecorder(folder, arguments);

    const auto marker = folder / "touched";
    const std::string url = "https://store.example/app?id=1&q=a b;touch " + marker.string() +
                            "&r=$(touch " + marker.string() + ")`touch " + marker.string() +
                            "`|'\"";
    auto spawned = spawnWithoutShell({script.string(), url});
    ASSERT_TRUE(std::holds_alternative<pid_t>(spawned)) << std::get<Error>(spawned);
    int status = 0;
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
    EXPECT_EQ(contentsOf(handedOver), "https://store.example/app");
}

TEST(UrlOpenerTest, TheDesktopOpenerIsHandedOnlyWebAddresses) {
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://apps.example.com/kestrix/review", true},
        {"http://127.0.0.1:8080/help", true},
        {"HTTPS://apps.example.com/", true},
        {"-e", false},
        {"--help https://apps.example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"https://", false},
        {"https:///path", false},
        {"https://apps.example.com/a b", false},
        {"https://apps.example.com/\n-x", false},
        {"httpx://apps.example.com/", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        kxtest::TempFolder folder;
        const auto arguments = folder / "arguments";
        LogCapture log;
        const bool handedOver = desktopUrlOpener(argumentRecorder(folder, arguments).string())(c.url);
        EXPECT_EQ(handedOver, c.opened);
        if (c.opened) {
            ASSERT_TRUE(appears(arguments));
            EXPECT_EQ(contentsOf(arguments), std::string(c.url) + "|");
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_FALSE(fs::exists(arguments));  // refused before anything was started
            EXPECT_EQ(log.count("only http and https addresses are opened"), 1u);
        }
    }
}

TEST(UrlOpenerTest, AnOpenerThatCannotStartIsLoggedWithTheWayToGetIt) {
    LogCapture log;
    desktopUrlOpener("kestrix-no-such-opener")("https://apps.example.com/");
    EXPECT_EQ(log.count("Cannot open https://apps.example.com/: the desktop's opener "
                        "kestrix-no-such-opener cannot be started (Cannot start "
                        "kestrix-no-such-opener: No such file or directory)"),
              1u);

    // Where xdg-open itself is missing, the line names the package it comes with.
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    kxtest::TempFolder empty;
    setenv("PATH", empty.path().c_str(), 1);
    desktopUrlOpener()("https://apps.example.com/");
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(log.count("the desktop's opener xdg-open cannot be started"), 1u);
    EXPECT_EQ(log.count("it comes with the xdg-utils package"), 1u);
}

}  // namespace
}  // namespace platform
