/*
 * Tests how a program is launched, activated, sent to the background and ended, first with the
 * lifecycle object alone and then through a whole headless run of applicationMain. A recording
 * delegate and a notification observer write into one list, so each test compares the exact order
 * of calls. Activation is queued at launch and happens on a later turn of the main loop, which the
 * tests turn by hand through a driver on a manual clock. For whole runs, a runner passed to
 * applicationMain turns that loop until the run reports that it has finished.
 */
#include "platform/ui/application_main.h"

#include <gtest/gtest.h>

#include <csignal>

#include "platform/foundation/device.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/image.h"
#include "platform/ui/application.h"
#include "platform/ui/lifecycle.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "tests/support/loop_driver.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using Calls = std::vector<std::string>;

// Writes down every call it gets, in order; its launch can also run a step of the test's.
class RecordingDelegate final : public ApplicationDelegate {
public:
    // The list is held by reference and belongs to the fixture, so it has to outlive each delegate
    // made from it.
    RecordingDelegate(Calls& calls, std::function<bool()> onLaunch)
        : calls_(calls), onLaunch_(std::move(onLaunch)) {}

    bool didFinishLaunching() override {
        calls_.push_back("didFinishLaunching");
        // Calling an empty std::function would throw, so without a launch step the launch simply
        // succeeds. A step that returns false refuses the launch URL.
        return onLaunch_ ? onLaunch_() : true;
    }
    void didBecomeActive() override { calls_.push_back("didBecomeActive"); }
    void willResignActive() override { calls_.push_back("willResignActive"); }
    void didEnterBackground() override { calls_.push_back("didEnterBackground"); }
    void willEnterForeground() override { calls_.push_back("willEnterForeground"); }
    void willTerminate() override { calls_.push_back("willTerminate"); }
    bool openURL(const std::string& url) override {
        calls_.push_back("openURL " + url);
        return true;
    }

private:
    Calls& calls_;
    std::function<bool()> onLaunch_;
};

// The main loop on a manual clock, a record of the delegate's calls, and of the activation
// notification as its observers hear it ("notification").
class ApplicationTest : public testing::Test {
protected:
    // The observer writes into the delegate's list on the posting thread, which fixes its place in
    // the order: "notification" comes right after "didBecomeActive".
    ApplicationTest() {
        observer = NotificationCenter::defaultCenter().addObserver(
            kApplicationDidBecomeActiveNotification, &Application::sharedApplication(),
            NotificationCenter::Delivery::postingThread,
            [this](const Notification&) { calls.push_back("notification"); });
    }
    ~ApplicationTest() override {
        // The callback captures this fixture, so it is removed before the list it writes to is
        // destroyed.
        NotificationCenter::defaultCenter().removeObserver(observer);
        // A run given a device model changes the current device for the process. Resetting it here
        // keeps that from reaching the next test.
        overrideDevice(std::nullopt);
    }

    std::unique_ptr<ApplicationDelegate> makeDelegate(std::function<bool()> onLaunch = {}) {
        return std::make_unique<RecordingDelegate>(calls, std::move(onLaunch));
    }

    kxtest::LoopDriver driver;
    Calls calls;
    NotificationCenter::Token observer;
};

// --- The lifecycle on its own ---------------------------------------------------------------

enum class Step { launch, nextTurn, minimise, restore, close };

TEST_F(ApplicationTest, CallsTheDelegateOnlyInThePhonesOrder) {
    using enum Step;
    // The three calls of a normal launch followed by one turn of the loop.
    const Calls launched{"didFinishLaunching", "didBecomeActive", "notification"};
    // Puts the launch calls in front, so a row states only what follows them:
    // then({"willResignActive"}) would be a list of four.
    const auto then = [&](Calls more) {
        Calls all = launched;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // Each row gives the steps, the whole list of calls and the final state. Leaving before the
    // first activation skips "willResignActive", as the program was not active yet. A close
    // request passes through the background unless the program is there already. Termination is
    // final: a close before the launch tells the delegate nothing, and the launch after it is
    // ignored.
    const struct {
        const char* name;
        std::vector<Step> steps;
        Calls calls;
        ApplicationState state;
    } cases[] = {
        {"launch: active only on the next turn",
         {launch},
         {"didFinishLaunching"},
         ApplicationState::inactive},
        {"launch", {launch, nextTurn}, launched, ApplicationState::active},
        {"second launch", {launch, launch, nextTurn}, launched, ApplicationState::active},
        {"minimise",
         {launch, nextTurn, minimise},
         then({"willResignActive", "didEnterBackground"}),
         ApplicationState::background},
        {"minimise twice",
         {launch, nextTurn, minimise, minimise},
         then({"willResignActive", "didEnterBackground"}),
         ApplicationState::background},
        {"restore",
         {launch, nextTurn, minimise, restore},
         then({"willResignActive", "didEnterBackground", "willEnterForeground", "didBecomeActive",
               "notification"}),
         ApplicationState::active},
        {"restore while active", {launch, nextTurn, restore}, launched, ApplicationState::active},
        {"close",
         {launch, nextTurn, close},
         then({"willResignActive", "didEnterBackground", "willTerminate"}),
         ApplicationState::terminated},
        {"close from the background",
         {launch, nextTurn, minimise, close},
         then({"willResignActive", "didEnterBackground", "willTerminate"}),
         ApplicationState::terminated},
        {"events after the termination",
         {launch, nextTurn, close, close, minimise, restore, nextTurn},
         then({"willResignActive", "didEnterBackground", "willTerminate"}),
         ApplicationState::terminated},
        {"minimised before the first activation",
         {launch, minimise, nextTurn},
         {"didFinishLaunching", "didEnterBackground"},
         ApplicationState::background},
        {"restored before the first activation",
         {launch, minimise, restore, nextTurn},
         {"didFinishLaunching", "didEnterBackground", "willEnterForeground", "didBecomeActive",
          "notification"},
         ApplicationState::active},
        {"closed before the first activation",
         {launch, close, nextTurn},
         {"didFinishLaunching", "didEnterBackground", "willTerminate"},
         ApplicationState::terminated},
        {"events before the launch",
         {minimise, restore, close, launch, nextTurn},
         {},
         ApplicationState::terminated},
    };
    for (const auto& c : cases) {
        calls.clear();
        // A new lifecycle for each row, destroyed when the row ends. The first row leaves its
        // activation queued, and unless that died with its lifecycle it would turn up in the calls
        // of the second.
        ApplicationLifecycle lifecycle(makeDelegate());
        for (const Step step : c.steps) {
            switch (step) {
                case launch:
                    lifecycle.launch();
                    break;
                case nextTurn:
                    // Turning the loop is what delivers the activation queued by launch(); the
                    // window events need no turn.
                    driver.runUntilIdle();
                    break;
                case minimise:
                    lifecycle.handle(DesktopWindowEvent::minimized);
                    break;
                case restore:
                    lifecycle.handle(DesktopWindowEvent::restored);
                    break;
                case close:
                    lifecycle.handle(DesktopWindowEvent::closeRequested);
                    break;
            }
        }
        // The whole list is compared, so an extra or repeated call fails the row as surely as a
        // missing one.
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(lifecycle.state(), c.state) << c.name;
    }
}

TEST_F(ApplicationTest, TheActivationQueuedAtLaunchOutlivesNoLifecycle) {
    {
        // The block destroys the lifecycle while its activation is still queued. Running the loop
        // afterwards must neither call the dead object nor record an activation.
        ApplicationLifecycle lifecycle(makeDelegate());
        lifecycle.launch();
    }
    driver.runUntilIdle();
    EXPECT_EQ(calls, Calls{"didFinishLaunching"});
}

TEST_F(ApplicationTest, ALaunchURLArrivesAfterTheLaunchAndBeforeTheActivation) {
    const struct {
        bool launchAccepts;
        Calls calls;
    } cases[] = {
        {true, {"didFinishLaunching", "openURL kskestrix://?flight=BAW1", "didBecomeActive"}},
        {false, {"didFinishLaunching", "didBecomeActive"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        // The launch step's answer decides what becomes of the URL: when it is false the URL is
        // dropped, but the activation still comes.
        ApplicationLifecycle lifecycle(makeDelegate([&] { return c.launchAccepts; }));
        lifecycle.launch("kskestrix://?flight=BAW1");
        driver.runUntilIdle();
        // The rows leave the notification out, so it is erased from the list before comparing.
        std::erase(calls, "notification");
        EXPECT_EQ(calls, c.calls) << c.launchAccepts;
    }
}

TEST_F(ApplicationTest, URLsReachOnlyARunningProgram) {
    ApplicationLifecycle lifecycle(makeDelegate());
    // False means that the URL was not delivered. It is not kept for later either, as the counts
    // at the end show.
    EXPECT_FALSE(lifecycle.openURL("kskestrix://early"));
    lifecycle.launch();
    driver.runUntilIdle();
    // The background still counts as running, so a URL is delivered there without activating the
    // program first.
    lifecycle.enterBackground();
    EXPECT_TRUE(lifecycle.openURL("kskestrix://background"));
    lifecycle.terminate();
    EXPECT_FALSE(lifecycle.openURL("kskestrix://late"));
    // One call for the background URL and one "openURL" call in all: together they show that
    // neither refused URL reached the delegate.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "openURL kskestrix://background"), 1);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.starts_with("openURL"); }),
              1);
}

// --- The whole run -------------------------------------------------------------------------

// Runs the main loop by moving the manual clock on a quarter second at a time.
MainLoopRunner onTheManualClock(kxtest::LoopDriver& driver) {
    // At most 1000 steps of a quarter second, or 250 seconds on the manual clock, so a run that
    // does not finish ends in a failed check and not in a hang. The end is tested before each
    // step, so nothing moves once the run is over.
    return [&driver](const std::function<bool()>& finished) {
        for (int step = 0; step < 1000 && !finished(); ++step)
            driver.advance(0.25);
    };
}

TEST_F(ApplicationTest, TerminationSignalsEndTheRunThroughTheLifecycle) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        calls.clear();
        ApplicationOptions options;
        options.headless = true;
        const int exitCode = applicationMain(
            options, [&] { return makeDelegate(); },
            [&](const std::function<bool()>& finished) {
                // The signal is raised inside the runner, when applicationMain has its handlers in
                // place. Raised any earlier, its default action would end the test process. The
                // calls below still start with a full activation, so the signal takes effect
                // through the loop and not at the moment it arrives.
                std::raise(signal);
                // Gives up after 10 seconds if the signal does not end the run.
                driver.runUntil(finished, 10.0);
            });
        EXPECT_EQ(exitCode, 0) << signal;
        EXPECT_EQ(calls, (Calls{"didFinishLaunching", "didBecomeActive", "notification",
                                "willResignActive", "didEnterBackground", "willTerminate"}))
            << signal;
        // With a null new action, sigaction only reads the current one. This check relies on the
        // default handler having been in place before the run.
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << "the previous handler is back";
    }
}

TEST_F(ApplicationTest, AURLHandedToTheRunReachesTheDelegateAfterTheLaunch) {
    std::vector<bool> answers;
    // Keeps each answer in order, true when a running program took the URL.
    const auto handOver = [&](const char* url) { answers.push_back(openURLInRunningProgram(url)); };
    // No program is running yet, so the answer is false and the URL does not appear among the
    // calls later.
    handOver("kskestrix://before");
    // Queued before the main loop runs, as a URL that arrives during the launch is.
    RunLoop::main().post([&] { handOver("kskestrix://queued"); });
    ApplicationOptions options;
    options.headless = true;
    const int exitCode = applicationMain(
        options, [&] { return makeDelegate(); },
        [&](const std::function<bool()>& finished) {
            // Runs the queued URL before the signal is raised. It was posted before the launch
            // queued its activation, so "openURL" falls between "didFinishLaunching" and
            // "didBecomeActive".
            driver.runUntilIdle();
            std::raise(SIGTERM);
            driver.runUntil(finished, 10.0);
        });
    // The run has returned, so this URL is refused as the first one was.
    handOver("kskestrix://after");
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(calls,
              (Calls{"didFinishLaunching", "openURL kskestrix://queued", "didBecomeActive",
                     "notification", "willResignActive", "didEnterBackground", "willTerminate"}));
}

TEST_F(ApplicationTest, HeadlessScreenshotIsTheKeyWindowAfterTheDelay) {
    // Without a scale the picture has one pixel for each point, 320 by 480; a scale of 2 doubles
    // both sides to 640 by 960.
    const struct {
        std::optional<double> scale;
        int pixelWidth;
        int pixelHeight;
    } cases[] = {{std::nullopt, 320, 480}, {2.0, 640, 960}};
    for (const auto& c : cases) {
        calls.clear();
        // A new folder for each row, so a picture from the row before cannot be taken for this
        // one's.
        kxtest::TempFolder folder;
        ApplicationOptions options;
        options.headless = true;
        options.screenshot = folder / "screen.png";
        options.screenshotDelay = 2;
        options.scale = c.scale;
        options.deviceModel = "iPhone1,2";
        // Held outside the launch step, so that the window lives on after the step returns and is
        // still there for the delayed picture.
        std::shared_ptr<Window> window;
        std::string modelAtLaunch;
        const double start = driver.now();
        std::optional<double> shotAt;
        const auto launchColouredWindow = [&] {
            // Read during the launch, which shows that the chosen model is in force before the
            // delegate first runs.
            modelAtLaunch = currentDevice().modelIdentifier;
            window = std::make_shared<Window>();
            auto root = std::make_shared<ViewController>();
            root->view()->setBackgroundColor(Color::blueColor());
            window->setRootViewController(root);
            window->makeKeyAndVisible();
            return true;
        };
        const int exitCode = applicationMain(
            options, [&] { return makeDelegate(launchColouredWindow); },
            [&](const std::function<bool()>& finished) {
                // Notes the quarter second in which the file appears.
                onTheManualClock(driver)([&] {
                    // Checked once before each quarter second step, and only the first sighting is
                    // kept, so the time is known to a quarter second.
                    if (!shotAt && std::filesystem::exists(*options.screenshot)) {
                        shotAt = driver.now();
                    }
                    return finished();
                });
            });

        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(modelAtLaunch, "iPhone1,2");
        // An exact comparison works because quarter seconds add up without rounding in binary:
        // eight steps of 0.25 make 2.
        EXPECT_EQ(shotAt, start + 2);
        // No signal is raised here. Taking the picture is itself what ends the run, through the
        // same termination calls.
        EXPECT_EQ(calls, (Calls{"didFinishLaunching", "didBecomeActive", "notification",
                                "willResignActive", "didEnterBackground", "willTerminate"}));
        const auto shot = Image::fromPNGFile(*options.screenshot);
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->pixelWidth(), c.pixelWidth);
        EXPECT_EQ(shot->pixelHeight(), c.pixelHeight);
        EXPECT_EQ(shot->colorAt(c.pixelWidth / 2, c.pixelHeight / 2), Color::blueColor());
    }
}

TEST_F(ApplicationTest, AScreenshotThatCannotBeWrittenFailsTheRunAfterTheTermination) {
    kxtest::TempFolder folder;
    const struct {
        // One row has a window but nowhere to write the file, the other a good path but no window
        // to draw.
        const char* name;
        bool makesWindow;
        std::filesystem::path file;
    } cases[] = {
        {"no such folder", true, folder / "missing" / "screen.png"},
        {"no window", false, folder / "screen.png"},
    };
    for (const auto& c : cases) {
        calls.clear();
        ApplicationOptions options;
        options.headless = true;
        options.screenshot = c.file;
        options.screenshotDelay = 0.5;
        std::shared_ptr<Window> window;
        const int exitCode = applicationMain(
            options,
            [&] {
                return makeDelegate([&] {
                    // The launch succeeds in both rows, so the failure comes from the screenshot
                    // and not from a refused launch.
                    if (c.makesWindow) {
                        window = std::make_shared<Window>();
                        window->makeKeyAndVisible();
                    }
                    return true;
                });
            },
            onTheManualClock(driver));
        // The run reports failure only in its exit code: the delegate still gets its full
        // termination, as the last check shows.
        EXPECT_EQ(exitCode, kApplicationFailureExitCode) << c.name;
        EXPECT_FALSE(std::filesystem::exists(c.file)) << c.name;
        // back() on an empty vector is undefined, so the test stops here if nothing was recorded.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "willTerminate") << c.name;
    }
}

TEST_F(ApplicationTest, AHomeFolderComesTooLateOnceTheFoldersAreInUse) {
    // The test runner fixed the process's folders before this test ran.
    ApplicationOptions options;
    options.headless = true;
    options.home = "/tmp/kestrix-never-used";
    // Set by the factory, so it tells whether the run got as far as asking for a delegate.
    bool delegateMade = false;
    const int exitCode = applicationMain(
        options,
        [&] {
            delegateMade = true;
            return makeDelegate();
        },
        onTheManualClock(driver));
    // The home folder is refused before the factory is called, so the run fails without any
    // delegate to launch or terminate.
    EXPECT_EQ(exitCode, kApplicationFailureExitCode);
    EXPECT_FALSE(delegateMade);
}

}  // namespace
}  // namespace platform
