#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/application_delegate.h"

namespace platform {

// How the program is to run; the program's command line fills it in.
struct ApplicationOptions {
    static constexpr double kDefaultScreenshotDelay = 5.0;

    // No desktop window, even where there is a display: the screen is drawn off screen.
    bool headless = false;
    // When set, the screen is written here as a PNG `screenshotDelay` seconds after the launch,
    // and the program then terminates.
    std::optional<std::filesystem::path> screenshot;
    double screenshotDelay = kDefaultScreenshotDelay;
    // Everything the user changes is kept under this folder instead of the XDG folders.
    std::optional<std::filesystem::path> home;
    // In place of the machine's own device facts: the screen scale (1 or 2), the model.
    std::optional<double> scale;
    std::optional<std::string> deviceModel;
    // A URL the program is started with, handed to the delegate after the launch.
    std::optional<std::string> launchURL;
};

// The exit code of a run that could not do what it was asked (a screenshot not written, the
// folders already fixed); a normal termination exits with 0.
inline constexpr int kApplicationFailureExitCode = 1;

using DelegateFactory = std::function<std::unique_ptr<ApplicationDelegate>()>;
// Runs the main loop until `finished` holds. The program runs it on the process clock; a test can
// pass one that moves a manual clock.
using MainLoopRunner = std::function<void(const std::function<bool()>& finished)>;

void runMainLoopUntil(const std::function<bool()>& finished);

// The application's main loop, the program's whole run. In this order: fixes the process's
// folders (--home) and device facts before anything reads them; has large buffers go back to the
// system when freed (returnLargeBuffersWhenFreed); watches SIGTERM, SIGINT and SIGHUP; makes the
// delegate and launches it; shows its key window, in a desktop window when there is a display and
// headless is not asked for, else off screen; schedules the screenshot; then runs the main loop
// until the lifecycle has terminated (window closed, signal, screenshot taken).
// Answers the process's exit code, with a message on stderr when it is not 0. Main thread only.
int applicationMain(const ApplicationOptions& options, const DelegateFactory& makeDelegate,
                    const MainLoopRunner& runMainLoop = runMainLoopUntil);

// Hands a URL to the program that applicationMain runs, as the system does when the user opens
// one of the program's URLs while it runs: the delegate's openURL answer, or false while no
// program runs (outside applicationMain, before the launch, after the termination). Main thread
// only.
bool openURLInRunningProgram(const std::string& url);

}  // namespace platform
