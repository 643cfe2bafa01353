/*
 * Follows view controllers through loading, appearing, presenting, dismissing and unloading by
 * comparing the exact order of their lifecycle calls. Each recording controller writes to one
 * shared log, and its view comes from a layout that the fixture registers by name. Transitions
 * have two halves: the "will" calls come at once, and the "did" calls and completions come once
 * the loop has run or a fade has ended. Tests therefore check the log, run the loop and check
 * again, with take() emptying the log in between.
 */
#include "platform/ui/view_controller.h"

#include <gtest/gtest.h>

#include "platform/foundation/log.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/layout_registry.h"
#include "platform/ui/tap_gesture_recognizer.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

using Events = std::vector<std::string>;

// Reports every lifecycle call as "<name> <call>"; its layout connects the `title` outlet.
class RecordingController : public ViewController {
public:
    // All instances share the layout named recording; their own name serves only to tell them
    // apart in the log.
    RecordingController(std::string name, kxtest::EventLog& log)
        : ViewController("recording"), name_(std::move(name)), log_(log) {}

    std::shared_ptr<Label> title;  // outlet

    void viewDidLoad() override { log_.add(name_ + " viewDidLoad"); }
    void viewWillAppear(bool) override { log_.add(name_ + " viewWillAppear"); }
    void viewDidAppear(bool) override { log_.add(name_ + " viewDidAppear"); }
    void viewWillDisappear(bool) override { log_.add(name_ + " viewWillDisappear"); }
    void viewDidDisappear(bool) override { log_.add(name_ + " viewDidDisappear"); }
    void viewDidUnload() override { log_.add(name_ + " viewDidUnload"); }

private:
    std::string name_;
    // Held by reference, so the log must outlive the controller.
    kxtest::EventLog& log_;
};

class ViewControllerTest : public kxtest::UiTest {
protected:
    ViewControllerTest() {
        // The registry is shared by the process, so the destructor takes the layout out again.
        LayoutRegistry::shared().add("recording", [](ViewController& owner) {
            auto root = std::make_shared<View>(Screen::bounds());
            auto title = std::make_shared<Label>(Rect{0, 0, 320, 44});
            root->addSubview(title);
            // Throws std::bad_cast if some other kind of controller uses this layout, as only a
            // RecordingController has the outlet.
            dynamic_cast<RecordingController&>(owner).title = title;
            return root;
        });
    }
    ~ViewControllerTest() override { LayoutRegistry::shared().remove("recording"); }

    std::shared_ptr<RecordingController> make(std::string name) {
        return std::make_shared<RecordingController>(std::move(name), log);
    }
    // The map screen's start-up: root first, then the window shown.
    std::shared_ptr<RecordingController> startWithRoot() {
        auto root = make("root");
        window->setRootViewController(root);
        showWindow();
        // Drops the root's own loading and appearance calls, so a test's log starts with what it
        // does itself.
        log.take();
        return root;
    }

    kxtest::EventLog log;
};

TEST_F(ViewControllerTest, ViewLoadsFromItsLayoutOnFirstAccess) {
    auto controller = make("a");
    // Asking whether the view is loaded must not load it; only view() does.
    EXPECT_FALSE(controller->isViewLoaded());
    EXPECT_TRUE(log.take().empty());
    const auto& view = controller->view();
    EXPECT_EQ(log.take(), Events{"a viewDidLoad"});
    ASSERT_TRUE(controller->title);
    EXPECT_EQ(controller->title->superview(), view.get());
    controller->view();
    EXPECT_TRUE(log.take().empty());  // once
}

TEST_F(ViewControllerTest, UnknownLayoutGivesAPlainScreenSizedViewAndALogLine) {
    // Must exist before the view is asked for, since the log line is written while it loads.
    LogCapture captured;
    auto controller = std::make_shared<ViewController>("noSuchLayout");
    EXPECT_EQ(controller->view()->frame(), Screen::bounds());
    EXPECT_TRUE(captured.contains("no layout named \"noSuchLayout\""));
}

TEST_F(ViewControllerTest, RootAppearsWhenTheWindowIsShownAndSettlesOnTheNextLoopTurn) {
    auto root = make("root");
    window->setRootViewController(root);
    EXPECT_EQ(log.take(), Events{"root viewDidLoad"});  // loaded as it becomes the root
    EXPECT_EQ(root->view()->superview(), window.get());
    EXPECT_EQ(root->view()->frame(), window->bounds());
    // viewWillAppear runs inside this call, whereas viewDidAppear waits for the loop.
    window->makeKeyAndVisible();
    EXPECT_EQ(log.take(), Events{"root viewWillAppear"});
    EXPECT_TRUE(window->isKeyWindow());
    driver.runUntilIdle();
    EXPECT_EQ(log.take(), Events{"root viewDidAppear"});
}

TEST_F(ViewControllerTest, PresentingAndDismissingRunTheAppearanceCallsInOrder) {
    auto root = startWithRoot();
    auto modal = make("modal");
    root->presentViewController(modal, true, [&] { log.add("presented"); });
    // The modal's view loads before either screen is told anything, and the screen that leaves
    // hears first.
    EXPECT_EQ(log.take(),
              (Events{"modal viewDidLoad", "root viewWillDisappear", "modal viewWillAppear"}));
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    driver.runUntilIdle();
    // The completion comes after both "did" calls, so it sees the transition settled.
    EXPECT_EQ(log.take(), (Events{"root viewDidDisappear", "modal viewDidAppear", "presented"}));
    EXPECT_EQ(root->view()->window(), nullptr);  // covered, so out of the window
    EXPECT_EQ(modal->view()->window(), window.get());

    modal->dismissViewController(true, [&] { log.add("dismissed"); });  // asks its presenter
    EXPECT_EQ(log.take(), (Events{"modal viewWillDisappear", "root viewWillAppear"}));
    driver.runUntilIdle();
    EXPECT_EQ(log.take(), (Events{"modal viewDidDisappear", "root viewDidAppear", "dismissed"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->presentingViewController(), nullptr);
    EXPECT_EQ(root->view()->window(), window.get());
    EXPECT_EQ(modal->view()->window(), nullptr);
}

TEST_F(ViewControllerTest, ACrossDissolveFadesThePresentedScreenInAndOutBeforeItSettles) {
    auto root = startWithRoot();
    root->view()->setBackgroundColor(Color::blueColor());
    auto modal = make("modal");
    modal->view()->setBackgroundColor(Color::redColor());
    modal->setModalTransitionStyle(ModalTransitionStyle::crossDissolve);
    // Setting the background colours asked for the modal's view, which loaded it early; this drops
    // that call.
    log.take();
    root->presentViewController(modal, true, [&] { log.add("presented"); });
    log.take();
    // Part way through the fade the modal is half opaque, so red over blue gives (0.5, 0, 0.5).
    // The further 0.2 seconds below reach 0.375, by which time the fade is over.
    driver.advance(0.175);
    EXPECT_TRUE(log.take().empty()) << "not settled while it fades in";
    EXPECT_EQ(root->view()->window(), window.get()) << "the covered screen shows through";
    EXPECT_TRUE(
        kxtest::colorAt(screen.renderToImage(), {160, 300}, Color::rgba(0.5, 0, 0.5), 0.03));
    int taps = 0;
    modal->view()->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; }));
    finger.tap({160, 300});
    // The recognizer is already attached, so a count of 0 shows that the fade holds touches back.
    // The same tap counts once the transition has settled.
    EXPECT_EQ(taps, 0) << "no touches while it fades";
    driver.advance(0.2);
    EXPECT_EQ(log.take(), (Events{"root viewDidDisappear", "modal viewDidAppear", "presented"}));
    EXPECT_EQ(root->view()->window(), nullptr);
    finger.tap({160, 300});
    EXPECT_EQ(taps, 1);

    modal->dismissViewController(true, [&] { log.add("dismissed"); });
    log.take();
    driver.advance(0.175);
    EXPECT_TRUE(kxtest::colorAt(screen.renderToImage(), {160, 300}, Color::rgba(0.5, 0, 0.5), 0.03))
        << "fading out over the screen coming back";
    EXPECT_TRUE(log.take().empty());
    driver.advance(0.2);
    EXPECT_EQ(log.take(), (Events{"modal viewDidDisappear", "root viewDidAppear", "dismissed"}));
    EXPECT_EQ(modal->view()->window(), nullptr);
    // The fade out lowers the alpha, which has to be put back or the view would be invisible the
    // next time it is presented.
    EXPECT_EQ(modal->view()->alpha(), 1.0) << "whole again should it be shown again";
    EXPECT_TRUE(kxtest::colorAt(screen.renderToImage(), {160, 300}, Color::blueColor()));
}

TEST_F(ViewControllerTest, PresentationsThatCannotHappenAreRefusedWithALogLine) {
    auto root = startWithRoot();
    auto offscreen = make("offscreen");
    LogCapture captured;
    offscreen->presentViewController(make("x"), false);  // its view is not in a window
    auto first = make("first");
    root->presentViewController(first, false);
    // The loop has not run since the call before, so the first presentation is still under way
    // even though it is not animated.
    first->presentViewController(make("during"), false);  // the first has not settled
    // Settles the first presentation, so that the next attempt is refused for the presented screen
    // and not for a transition in progress.
    driver.runUntilIdle();
    root->presentViewController(make("second"), false);  // one is presented already
    // One line for each refused call; presenting the first controller succeeds and logs none.
    EXPECT_EQ(captured.count("Present: "), 3u);
    EXPECT_TRUE(captured.contains("its view is not in a window"));
    EXPECT_TRUE(captured.contains("another presentation or dismissal is under way"));
    EXPECT_TRUE(captured.contains("it already presents"));
}

TEST_F(ViewControllerTest, DismissingFromTheBottomTakesTheWholeStackAway) {
    auto root = startWithRoot();
    auto settings = make("settings");
    auto help = make("help");
    root->presentViewController(settings, false);
    driver.runUntilIdle();
    settings->presentViewController(help, false);
    driver.runUntilIdle();
    log.take();
    // Root presents settings, which presents help. Only the top screen leaves and only the root
    // comes back, so settings, covered throughout, gets no appearance calls.
    root->dismissViewController(false);
    driver.runUntilIdle();
    EXPECT_EQ(log.take(), (Events{"help viewWillDisappear", "root viewWillAppear",
                                  "help viewDidDisappear", "root viewDidAppear"}));
    EXPECT_EQ(settings->presentedViewController(), nullptr);
    // No view of the dismissed screens may stay behind in the window.
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<View>>{root->view()}));
}

TEST_F(ViewControllerTest, MemoryWarningUnloadsOnlyViewsOutsideTheWindow) {
    auto root = startWithRoot();
    auto spare = make("spare");
    // Loads the view without putting it in a window; a controller with no view loaded would have
    // nothing to unload.
    spare->view();
    log.take();
    Application::sharedApplication().simulateMemoryWarning();
    EXPECT_EQ(log.take(), Events{"spare viewDidUnload"});  // the root is on screen: it stays
    EXPECT_FALSE(spare->isViewLoaded());
    EXPECT_TRUE(root->isViewLoaded());
}

TEST_F(ViewControllerTest, CoveredScreenUnloadsAndLoadsAgainWhenItComesBack) {
    auto root = startWithRoot();
    auto modal = make("modal");
    root->presentViewController(modal, true);
    // The root's view leaves the window only when the presentation settles, and until then a
    // memory warning would not unload it.
    driver.runUntilIdle();
    log.take();
    Application::sharedApplication().simulateMemoryWarning();
    EXPECT_EQ(log.take(), Events{"root viewDidUnload"});
    EXPECT_FALSE(root->isViewLoaded());

    modal->dismissViewController(true);
    // The root needs a view to come back with, so it loads a new one before the appearance calls
    // begin.
    EXPECT_EQ(log.take(),
              (Events{"root viewDidLoad", "modal viewWillDisappear", "root viewWillAppear"}));
    driver.runUntilIdle();
    EXPECT_EQ(log.take(), (Events{"modal viewDidDisappear", "root viewDidAppear"}));
    EXPECT_EQ(root->view()->window(), window.get());
    // The layout ran again and replaced the outlet, so title belongs to the new view and not to
    // the unloaded one.
    EXPECT_EQ(root->title->superview(), root->view().get());  // outlets wired anew
}

TEST_F(ViewControllerTest, AnswersRotationForPortraitOnly) {
    // A plain controller, so this is the base class's own answer for each orientation.
    const ViewController controller;
    using O = InterfaceOrientation;
    for (O orientation : {O::portraitUpsideDown, O::landscapeLeft, O::landscapeRight}) {
        EXPECT_FALSE(controller.shouldAutorotateToInterfaceOrientation(orientation));
    }
    EXPECT_TRUE(controller.shouldAutorotateToInterfaceOrientation(O::portrait));
}

}  // namespace
}  // namespace platform
