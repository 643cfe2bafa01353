/*
 * Checks that a property changed inside an animation block takes its new value at once, while the
 * drawn view follows on a clock the tests move by hand. A test starts an animation through the
 * fixture's helper, moves time with the driver, then compares the view's own values with its
 * presentation values and, in places, with rendered pixels. The completion handler stores its flag
 * in an optional shared by the fixture, so a test can tell a pending animation from one that
 * finished or was cut short.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/animator.h"
#include "platform/ui/tap_gesture_recognizer.h"
#include "platform/ui/view_animation.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

// The two frames differ only in y and do not overlap (100 to 144 against 200 to 244), so a probe
// at y 120 or y 220 tells which one is drawn.
constexpr Rect kStart{10, 100, 100, 44};
constexpr Rect kEnd{10, 200, 100, 44};

// A red 100 x 44 view at (10, 100) in a visible window, counting the taps it takes.
class ViewPropertyAnimationTest : public kxtest::UiTest {
protected:
    void SetUp() override {
        showWindow();
        view->setBackgroundColor(Color::redColor());
        view->addGestureRecognizer(
            std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { ++taps; }));
        window->addSubview(view);
    }
    // Runs every animation a test leaves running to its end, so that no completion reaches
    // the test after it has gone.
    void TearDown() override { driver.advance(2.0); }
    void animate(double duration, ViewAnimationOptions options, std::function<void()> changes) {
        ViewAnimation::animate(duration, 0, options, changes,
                               [this](bool finished) { completed = finished; });
    }
    bool redAt(Point point) {
        return kxtest::colorAt(screen.renderToImage(), point, Color::redColor());
    }

    std::shared_ptr<View> view = std::make_shared<View>(kStart);
    int taps = 0;
    // Empty until a completion runs. EXPECT_FALSE(completed) therefore means not called yet, while
    // comparing with false means called and cut short.
    std::optional<bool> completed;
};

TEST_F(ViewPropertyAnimationTest, AFrameChangeIsMadeAtOnceAndShownOnItsWay) {
    animate(0.75, 0, [&] { view->setFrame(kEnd); });
    EXPECT_EQ(view->frame(), kEnd) << "the change itself is made at once";
    EXPECT_EQ(view->presentationFrame(), kStart);
    EXPECT_TRUE(redAt({50, 120}));

    // Half of 0.75 s. The curve is symmetrical, so the top is at 100 + 100 * 0.5 = 150 and the red
    // covers y 150 to 194.
    driver.advance(0.375);
    EXPECT_NEAR(view->presentationFrame().minY(), 150, 1e-6) << "half way at half time";
    EXPECT_TRUE(redAt({50, 170}));
    EXPECT_FALSE(redAt({50, 120}));
    EXPECT_FALSE(completed);

    // At 0.575 s a steady pace would give about 176.7; the curve is ahead of that in its second
    // half.
    driver.advance(0.2);
    EXPECT_NEAR(view->presentationFrame().minY(), 100 + 100 * easeInEaseOut(0.575 / 0.75), 1e-4)
        << "on the ease-in-ease-out curve, ahead of a steady pace";
    EXPECT_GT(view->presentationFrame().minY(), 100 + 100 * 0.575 / 0.75);
    driver.advance(0.2);
    EXPECT_EQ(view->presentationFrame(), kEnd);
    EXPECT_EQ(completed, true);
    EXPECT_TRUE(redAt({50, 220}));
    EXPECT_FALSE(Animator::shared().isAnimating()) << "no frame timer left running";
}

TEST_F(ViewPropertyAnimationTest, ACentreChangeMovesTheFrameToo) {
    animate(1.0, 0, [&] { view->setCenter(kEnd.center()); });
    driver.advance(0.5);
    EXPECT_NEAR(view->presentationFrame().midY(), 172, 1e-6);
}

TEST_F(ViewPropertyAnimationTest, ANewSizeStretchesTheDrawingOnTheWay) {
    animate(1.0, 0, [&] { view->setFrame({10, 100, 200, 44}); });
    EXPECT_EQ(view->bounds().size, (Size{200, 44}));
    // The width is 150 here, so the right edge is at 10 + 150 = 160, between the two probes.
    driver.advance(0.5);
    EXPECT_NEAR(view->presentationFrame().width(), 150, 1e-6);
    EXPECT_TRUE(redAt({155, 120}));
    EXPECT_FALSE(redAt({165, 120}));
}

TEST_F(ViewPropertyAnimationTest, AnAlphaChangeFades) {
    animate(0.3, 0, [&] { view->setAlpha(0); });
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->presentationAlpha(), 1);
    driver.advance(0.15);
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-6);
    EXPECT_TRUE(kxtest::colorAt(screen.renderToImage(), {50, 120}, Color::rgba(0.5, 0, 0), 0.02))
        << "half red over the black screen";
    driver.advance(0.2);
    EXPECT_EQ(view->presentationAlpha(), 0);
    EXPECT_EQ(completed, true);
}

TEST_F(ViewPropertyAnimationTest, ALaterChangeTakesOverFromWhereTheViewIsShown) {
    animate(1.0, 0, [&] { view->setFrame(kEnd); });
    driver.advance(0.5);
    // The second animation needs its own flag, since the first one still reports to the fixture's.
    std::optional<bool> second;
    ViewAnimation::animate(
        1.0, 0, 0, [&] { view->setFrame(kStart); }, [&](bool finished) { second = finished; });
    EXPECT_NEAR(view->presentationFrame().minY(), 150, 1e-6) << "from where it was shown";
    driver.runUntilIdle();
    EXPECT_EQ(completed, false) << "cut short";
    driver.advance(1.1);
    EXPECT_EQ(view->presentationFrame(), kStart);
    EXPECT_EQ(second, true);

    // A change without an animation puts the view there at once.
    animate(1.0, 0, [&] { view->setFrame(kEnd); });
    driver.advance(0.5);
    view->setFrame({10, 300, 100, 44});
    EXPECT_EQ(view->presentationFrame(), (Rect{10, 300, 100, 44}));
    driver.runUntilIdle();
    EXPECT_EQ(completed, false);
}

TEST_F(ViewPropertyAnimationTest, OutsideAWindowOrWithoutAChangeNothingAnimates) {
    auto loose = std::make_shared<View>(kStart);
    animate(1.0, 0, [&] { loose->setFrame(kEnd); });
    EXPECT_EQ(loose->presentationFrame(), kEnd);
    driver.runUntilIdle();
    EXPECT_EQ(completed, true) << "at once, on the main queue";

    // Clears the true left by the first half, so the last check proves a new call.
    completed.reset();
    animate(1.0, 0, [&] { view->setFrame(kStart); });
    EXPECT_FALSE(Animator::shared().isAnimating());
    driver.runUntilIdle();
    EXPECT_EQ(completed, true);
}

TEST_F(ViewPropertyAnimationTest, AMovingViewTakesTouchesOnlyWhenTheAnimationAllowsThem) {
    animate(1.0, 0, [&] { view->setFrame(kEnd); });
    // The point is already inside the view's frame, so only the running animation keeps the tap
    // from counting.
    finger.tap({50, 220});
    EXPECT_EQ(taps, 0);
    driver.advance(1.1);
    finger.tap({50, 220});
    EXPECT_EQ(taps, 1);

    animate(1.0, kViewAnimationOptionAllowUserInteraction, [&] { view->setFrame(kStart); });
    finger.tap({50, 120});
    EXPECT_EQ(taps, 2) << "touches go by the frame itself, not the one shown";
}

TEST_F(ViewPropertyAnimationTest, AViewThatGoesMidwayEndsItsAnimation) {
    animate(1.0, 0, [&] { view->setFrame(kEnd); });
    // The window and the fixture each hold a reference; both must go for the view to be destroyed
    // midway.
    view->removeFromSuperview();
    view.reset();
    driver.advance(1.1);
    EXPECT_EQ(completed, false);
    EXPECT_FALSE(Animator::shared().isAnimating());
}

}  // namespace
}  // namespace platform
