/*
 * Runs animations on a manual clock and checks their timing, easing, completion reports and the
 * frames they cause. ViewAnimation::animate opens a block in which ViewAnimation::current() gives
 * the timing; the changes made there are added to the shared Animator, whose frame timer then
 * shows each one as time passes. Most checks depend on which clock call is used: driver.advance()
 * runs the loop as time moves, while moving the clock directly runs nothing. Because the Animator
 * is shared, tests let their animations run out before they finish.
 */
#include "platform/ui/view_animation.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/ui/animator.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

using kxtest::colorAt;

// Records how far along it was shown, and how it ended.
class RecordingAnimation final : public Animation {
public:
    using Animation::Animation;
    std::vector<double> shown;
    // Empty until the animation ends, then true if it ran its course and false if it was stopped.
    std::optional<bool> endedFinished;

protected:
    void show(double progress) override { shown.push_back(progress); }
    void didEnd(bool finished) override { endedFinished = finished; }
};

// Slides a view from one centre to another: a change that asks for frames as it is shown.
class SlideAnimation final : public Animation {
public:
    SlideAnimation(const ViewAnimation& animation, View& view, Point from, Point to)
        : Animation(animation), view_(view), from_(from), to_(to) {}

protected:
    void show(double p) override {
        // Linear in p, since the easing is already in the progress: from x 10 to 110, p 0.5 gives
        // 60 and p 1 gives exactly 110.
        view_.setCenter({from_.x + (to_.x - from_.x) * p, from_.y + (to_.y - from_.y) * p});
    }

private:
    // A reference only, so the view must outlive the animation.
    View& view_;
    Point from_, to_;
};

TEST(EaseInEaseOutTest, SlowAtBothEndsAndSymmetric) {
    struct Case {
        double t, expected;
    };
    // Values of the cubic curve with control points (0.42, 0) and (0.58, 1).
    for (const Case c : {Case{0.0, 0.0}, Case{0.25, 0.1291}, Case{0.5, 0.5}, Case{0.75, 0.8709},
                         Case{1.0, 1.0}, Case{-0.5, 0.0}, Case{1.5, 1.0}}) {
        // Times outside 0 to 1 are held to the ends: -0.5 gives 0 and 1.5 gives 1.
        EXPECT_NEAR(easeInEaseOut(c.t), c.expected, 1e-4) << c.t;
    }
    double last = 0.0;
    for (int step = 1; step <= 100; ++step) {
        const double t = step / 100.0;
        EXPECT_GT(easeInEaseOut(t), last) << t;
        // Symmetry about the middle: the curve at t and at 1 - t add up to 1, as 0.1291 and 0.8709
        // do for 0.25 and 0.75.
        EXPECT_NEAR(easeInEaseOut(t) + easeInEaseOut(1.0 - t), 1.0, 1e-9) << t;
        last = easeInEaseOut(t);
    }
    EXPECT_LT(easeInEaseOut(0.1), 0.1 / 2) << "slow start";
}

class ViewAnimationTest : public kxtest::UiTest {
protected:
    // Starts an animation whose block makes one recording change.
    std::shared_ptr<RecordingAnimation> start(double duration, double delay,
                                              ViewAnimationOptions options = 0,
                                              ViewAnimation::Completion completion = {}) {
        std::shared_ptr<RecordingAnimation> made;
        // The block runs before animate() returns, so the animation made in it can be handed back.
        // current() is null outside a block, so it may be dereferenced only in here.
        ViewAnimation::animate(
            duration, delay, options,
            [&] {
                made = std::make_shared<RecordingAnimation>(*ViewAnimation::current());
                Animator::shared().add(made);
            },
            std::move(completion));
        return made;
    }
};

TEST_F(ViewAnimationTest, RunsOnTheProcessClockAfterItsDelay) {
    const auto animation = start(1.0, 0.5);
    // The delay moves the beginning and not the length: 0.5 to 1.5 seconds from now.
    EXPECT_DOUBLE_EQ(animation->timing().begin, driver.now() + 0.5);
    EXPECT_DOUBLE_EQ(animation->timing().end(), driver.now() + 1.5);
    ASSERT_EQ(animation->shown.size(), 1u) << "shown at once as it stands";
    EXPECT_EQ(animation->shown.back(), 0.0);

    driver.advance(0.45);
    EXPECT_EQ(animation->shown.back(), 0.0) << "still waiting out its delay";
    // 0.45 + 0.55 = 1.0 second has passed, 0.5 of it after the delay, and the eased curve is also
    // 0.5 at its middle.
    driver.advance(0.55);  // half way through its second
    EXPECT_NEAR(animation->timing().progressAt(driver.now()), 0.5, 1e-9);
    // The looser tolerance allows for the time since the last tick, up to one frame interval,
    // during which nothing new was shown.
    EXPECT_NEAR(animation->shown.back(), 0.5, 0.01) << "as of the last tick";
    EXPECT_FALSE(animation->endedFinished);
    // It ends at the first tick of the frame timer at or after its end.
    driver.advance(0.5 + Animator::kFrameInterval);
    EXPECT_EQ(animation->shown.back(), 1.0);
    EXPECT_EQ(animation->endedFinished, true);
    EXPECT_TRUE(animation->hasEnded());
    EXPECT_FALSE(Animator::shared().isAnimating());
}

TEST_F(ViewAnimationTest, OnlyTheUserInteractionOptionLetsTouchesThrough) {
    struct Case {
        ViewAnimationOptions options;
        bool allowed;
    };
    // The options are a set of bits and only the bit worth 2 counts: 3 contains it, while 1 and 4
    // do not.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true},
                         Case{4, false}, Case{kViewAnimationOptionAllowUserInteraction, true}}) {
        EXPECT_EQ(start(1.0, 0.0, c.options)->timing().allowsUserInteraction, c.allowed)
            << c.options;
    }
    // Lets these one-second animations end, so that none stays in the shared Animator.
    driver.advance(1.1);
}

TEST_F(ViewAnimationTest, TheCompletionRunsOnTheMainQueueOnceItsChangesHaveEnded) {
    std::vector<bool> reports;
    const auto report = [&](bool finished) { reports.push_back(finished); };

    // Runs to its end: finished.
    start(1.0, 0.0, 0, report);
    driver.advance(0.5);
    EXPECT_TRUE(reports.empty());
    driver.advance(0.5 + Animator::kFrameInterval);
    EXPECT_EQ(reports, std::vector<bool>{true});

    // Two changes in one block, one of them stopped early: one report, not finished, once the
    // other has ended too.
    reports.clear();
    std::shared_ptr<RecordingAnimation> stopped, other;
    ViewAnimation::animate(
        1.0, 0.0, 0,
        [&] {
            stopped = std::make_shared<RecordingAnimation>(*ViewAnimation::current());
            other = std::make_shared<RecordingAnimation>(*ViewAnimation::current());
            Animator::shared().add(stopped);
            Animator::shared().add(other);
        },
        report);
    driver.advance(0.3);
    // Stopping ends the change at once with finished false, but its block's completion still waits
    // for the other change.
    Animator::shared().stop(*stopped);
    EXPECT_EQ(stopped->endedFinished, false);
    const size_t shownBeforeTheStop = stopped->shown.size();
    driver.runUntilIdle();
    EXPECT_TRUE(reports.empty()) << "the other change still runs";
    // 0.3 + 0.7 seconds reaches the end, and one more frame interval makes sure a tick falls at or
    // after it.
    driver.advance(0.7 + Animator::kFrameInterval);
    EXPECT_EQ(other->endedFinished, true);
    // One stopped change makes the whole block unfinished, even though the other ran to its end.
    EXPECT_EQ(reports, std::vector<bool>{false});
    EXPECT_EQ(stopped->shown.size(), shownBeforeTheStop) << "not shown after the stop";
    EXPECT_LT(stopped->shown.back(), 1.0);

    // A block that animates nothing still reports, on the main queue.
    reports.clear();
    ViewAnimation::animate(
        1.0, 0.0, 0, [] {}, report);
    // Nothing is reported from within animate() itself; the report waits for the loop to run, so
    // callers see the same order with or without changes.
    EXPECT_TRUE(reports.empty());
    driver.runUntilIdle();
    EXPECT_EQ(reports, std::vector<bool>{true});
}

TEST_F(ViewAnimationTest, TheOpenAnimationIsTheInnermostBlock) {
    EXPECT_EQ(ViewAnimation::current(), nullptr);
    ViewAnimation::animate(1.0, 0.0, 0, [] {
        const ViewAnimation* outer = ViewAnimation::current();
        ASSERT_NE(outer, nullptr);
        EXPECT_DOUBLE_EQ(outer->timing().duration, 1.0);
        // Holding the outer pointer is fine here, as the inner block runs while the outer one is
        // still open.
        ViewAnimation::animate(3.0, 0.0, 0, [outer] {
            ASSERT_NE(ViewAnimation::current(), outer);
            EXPECT_DOUBLE_EQ(ViewAnimation::current()->timing().duration, 3.0);
        });
        // Leaving the inner block makes the outer one current again, so later changes take the
        // outer timing.
        EXPECT_EQ(ViewAnimation::current(), outer);
    });
    EXPECT_EQ(ViewAnimation::current(), nullptr);
}

TEST_F(ViewAnimationTest, FramesAreAskedForOnlyWhileSomethingAnimates) {
    showWindow();
    auto view = std::make_shared<View>(Rect{0, 0, 20, 20});
    view->setBackgroundColor(Color::redColor());
    window->addSubview(view);
    // Draws what showing the window and adding the view asked for, so that the count taken next is
    // steady.
    driver.runUntilIdle();
    const int before = screen.framesDrawn();
    driver.advance(1.0);
    EXPECT_EQ(screen.framesDrawn(), before) << "an idle screen draws nothing";

    ViewAnimation::animate(1.0, 0.0, 0, [&] {
        Animator::shared().add(std::make_shared<SlideAnimation>(*ViewAnimation::current(), *view,
                                                                Point{10, 10}, Point{110, 10}));
    });
    driver.advance(0.5);
    // Half a second gives about 30 ticks; one either way allows for where the ticks fall.
    EXPECT_GE(screen.framesDrawn(), before + 29) << "a frame at each tick of the frame timer";
    EXPECT_LE(screen.framesDrawn(), before + 31);
    ASSERT_TRUE(screen.lastFrame());
    // The square is centred near x 60 and spans about 50 to 70, so its middle is red even if the
    // last tick came slightly before half way.
    EXPECT_TRUE(colorAt(*screen.lastFrame(), {60, 10}, Color::redColor())) << "half way";

    // 0.5 + 0.6 = 1.1 seconds is past the end, so no timer may be left to wake the loop.
    driver.advance(0.6);
    EXPECT_FALSE(RunLoop::main().nextTimerDate()) << "the frame timer has stopped";
    const int after = screen.framesDrawn();
    driver.advance(1.0);
    EXPECT_EQ(screen.framesDrawn(), after);
    EXPECT_EQ(view->center(), (Point{110, 10}));
}

TEST_F(ViewAnimationTest, AFrameShowsTheAnimationAsItStandsWhenDrawnBetweenTicks) {
    showWindow();
    auto view = std::make_shared<View>(Rect{0, 0, 20, 20});
    view->setBackgroundColor(Color::redColor());
    window->addSubview(view);
    ViewAnimation::animate(1.0, 0.0, 0, [&] {
        Animator::shared().add(std::make_shared<SlideAnimation>(*ViewAnimation::current(), *view,
                                                                Point{10, 10}, Point{110, 10}));
    });
    // Halfway between two ticks of the frame timer; nothing has run since the last one.
    driver.advance(0.5 - Animator::kFrameInterval / 2);
    // Moves the time to exactly 0.5 without running the loop, so the timer cannot tick and only
    // renderFrame() can bring the view up to date.
    driver.clock().advance(Animator::kFrameInterval / 2);
    const Image frame = window->renderFrame();
    // At half way the square spans x 50 to 70. Left as of the last tick it would stand more than a
    // point further left, missing 69.5 and covering 49.
    EXPECT_TRUE(colorAt(frame, {69.5, 10}, Color::redColor()));
    EXPECT_TRUE(colorAt(frame, {49, 10}, Color::blackColor())) << "the square ends at x 70";
    // Lets the slide end while the view it refers to still exists.
    driver.advance(1.0);
}

}  // namespace
}  // namespace platform
