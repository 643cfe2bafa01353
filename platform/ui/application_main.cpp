#include "platform/ui/application_main.h"

#include <iostream>

#include "platform/foundation/bundle.h"
#include "platform/foundation/device.h"
#include "platform/foundation/folders.h"
#include "platform/foundation/large_buffers.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/timer.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_screen.h"
#include "platform/ui/lifecycle.h"
#include "platform/ui/lifecycle_signals.h"
#include "platform/ui/sdl_screen.h"

namespace platform {
namespace {

// The lifecycle of the run in progress, for the URLs handed to it.
ApplicationLifecycle* runningLifecycle = nullptr;

std::ostream& complain() {
    return std::cerr << Bundle::main().executableName << ": ";
}

// Fixes the folders and the device facts for the whole process; false, with a message, when the
// folders were in use already.
bool applyProcessOptions(const ApplicationOptions& options) {
    if (options.home) {
        std::error_code error;
        auto home = std::filesystem::absolute(*options.home, error);
        if (error) home = *options.home;
        if (!Folders::useForProcess(Folders::underHome(home))) {
            complain() << "cannot keep the user's data under " << home
                       << ": the program's folders are in use already\n";
            return false;
        }
    }
    if (options.deviceModel || options.scale) {
        DeviceFacts facts = currentDevice();
        if (options.deviceModel) facts.modelIdentifier = *options.deviceModel;
        if (options.scale) facts.screenScale = *options.scale;
        overrideDevice(facts);
    }
    return true;
}

// What shows the key window: a desktop window, or an off-screen surface where there is none.
struct WindowScreen {
    std::unique_ptr<SdlScreen> desktop;
    std::unique_ptr<HeadlessScreen> offScreen;
};

WindowScreen showKeyWindow(bool headless, ApplicationLifecycle& lifecycle) {
    WindowScreen screen;
    const auto window = Application::sharedApplication().keyWindow();
    if (!window) {
        log("Application: the launch made no key window; nothing is shown");
        return screen;
    }
    if (!headless) {
        screen.desktop = SdlScreen::open(window, std::string(Bundle::main().displayName));
        if (screen.desktop) {
            screen.desktop->setEventHandler(
                [&lifecycle](DesktopWindowEvent event) { lifecycle.handle(event); });
            return screen;
        }
        log("Application: running headless");
    }
    screen.offScreen = std::make_unique<HeadlessScreen>(window);
    return screen;
}

// Writes the key window's frame as a PNG and prints its path; false, with a message, when there
// is no window or the file cannot be written.
bool writeScreenshot(const std::filesystem::path& path) {
    const auto window = Application::sharedApplication().keyWindow();
    if (!window) {
        complain() << "no screenshot written to " << path << ": there is no window\n";
        return false;
    }
    if (!window->renderCompleteFrame().writePNG(path)) {
        complain() << "the screenshot could not be written to " << path << "\n";
        return false;
    }
    std::error_code error;
    const auto shown = std::filesystem::absolute(path, error);
    std::cout << (error ? path : shown).string() << std::endl;
    return true;
}

}  // namespace

void runMainLoopUntil(const std::function<bool()>& finished) {
    RunLoop::main().runUntil(finished);
}

int applicationMain(const ApplicationOptions& options, const DelegateFactory& makeDelegate,
                    const MainLoopRunner& runMainLoop) {
    if (!applyProcessOptions(options)) return kApplicationFailureExitCode;
    returnLargeBuffersWhenFreed();

    ApplicationLifecycle lifecycle(makeDelegate());
    runningLifecycle = &lifecycle;
    struct Ended {
        ~Ended() { runningLifecycle = nullptr; }
    } ended;
    // Watched before the desktop window opens, so its library leaves these signals to us.
    const TerminationSignals signals([&lifecycle](int) { lifecycle.terminate(); });
    lifecycle.launch(options.launchURL);
    const WindowScreen screen = showKeyWindow(options.headless, lifecycle);

    int exitCode = 0;
    std::shared_ptr<Timer> screenshotTimer;
    if (options.screenshot) {
        screenshotTimer = Timer::scheduled(options.screenshotDelay, false, [&](Timer&) {
            if (!writeScreenshot(*options.screenshot)) exitCode = kApplicationFailureExitCode;
            lifecycle.terminate();
        });
    }

    runMainLoop([&lifecycle] { return lifecycle.isTerminated(); });
    if (screenshotTimer) screenshotTimer->invalidate();
    return exitCode;
}

bool openURLInRunningProgram(const std::string& url) {
    return runningLifecycle && runningLifecycle->openURL(url);
}

}  // namespace platform
