// Runs the kestrix program itself, headless, as a user's shell or a desktop session would.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/running_program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(KestrixProgramTest, ALogReaderThatWentAwayDoesNotEndTheRun) {
    kxtest::TempFolder home;
    // An unusable defaults file makes the program log at once, before its screenshot.
    fs::create_directories(home / "config");
    std::ofstream(home / "config" / "defaults.json") << "not json";
    const fs::path screenshot = home / "screen.png";

    kxtest::RunningProgram program(
        // No data server answers on port 1, so the requests fail and log too.
        {KX_KESTRIX_PROGRAM, "--headless", "--home", home.path().string(), "--server",
         "http://127.0.0.1:1", "--screenshot", screenshot.string(), "--after", "0"},
        {.environment = {}, .errorOutput = std::nullopt, .errorReaderGone = true});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.firstLine(), screenshot.string());
    const auto ending = program.wait();
    EXPECT_EQ(ending.signal, 0);
    EXPECT_EQ(ending.exitCode, 0);
    EXPECT_TRUE(fs::exists(screenshot));
}

TEST(KestrixProgramTest, ASigtermWhileTheMapIsBeingDrawnEndsTheRunCleanly) {
    // The base map's tiles render on threads of their own, which may still be at work when the
    // run ends; the end of the process must not pull the map data from under them.
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        kxtest::TempFolder home;
        const fs::path log = home / "log.txt";
        kxtest::RunningProgram program(
            {KX_KESTRIX_PROGRAM, "--headless", "--home", home.path().string(), "--location",
             "51.5,-0.1", "--server", "http://127.0.0.1:1"},
            {.environment = {{"XDG_RUNTIME_DIR", home.path().string()}},
             .errorOutput = log,
             .errorReaderGone = false});
        ASSERT_TRUE(program.started());
        // The map has its first region, so its tiles are being drawn.
        ASSERT_TRUE(kxtest::eventually([&] {
            std::ifstream file(log);
            std::stringstream text;
            text << file.rdbuf();
            return text.str().find("centred on the device's position") != std::string::npos;
        }));
        const auto ending = program.stopWith(SIGTERM);
        EXPECT_EQ(ending.signal, 0);
        EXPECT_EQ(ending.exitCode, 0);
    }
}

}  // namespace
