/*
 * Checks which gesture recogniser takes a touch and which states it reports. A scripted finger
 * presses, moves and lifts in a window, and the recognisers' actions write to one shared log. A
 * test takes the log after each stage, which also empties it, so every expectation covers only
 * what happened since the last one. Time for long presses is advanced on the loop driver's clock,
 * which makes the limits exact.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/long_press_gesture_recognizer.h"
#include "platform/ui/pan_gesture_recognizer.h"
#include "platform/ui/pinch_gesture_recognizer.h"
#include "platform/ui/tap_gesture_recognizer.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

using State = GestureRecognizer::State;

// There is no default case, so a compiler can warn when a state is added without a name here; the
// last return serves values outside the list.
const char* name(State state) {
    switch (state) {
        case State::possible:
            return "possible";
        case State::began:
            return "began";
        case State::changed:
            return "changed";
        case State::ended:
            return "ended";
        case State::cancelled:
            return "cancelled";
        case State::failed:
            return "failed";
    }
    return "?";
}

// A 200 x 200 area at (50, 50) in a visible window; the recognisers added here report each
// step as "<label> <state>".
class GestureTest : public kxtest::UiTest {
protected:
    void SetUp() override {
        showWindow();
        window->addSubview(area);
    }

    // The view is given the recogniser too, so a caller may ignore the result unless it wants to
    // change the recogniser later. The action captures the fixture and must not run after the test
    // has ended.
    template <typename Recognizer>
    std::shared_ptr<Recognizer> attach(View& view, std::string label) {
        auto recognizer = std::make_shared<Recognizer>(
            [this, label](GestureRecognizer& r) { log.add(label + " " + name(r.state())); });
        view.addGestureRecognizer(recognizer);
        return recognizer;
    }
    void wait(double seconds) { driver.advance(seconds); }

    std::shared_ptr<View> area = std::make_shared<View>(Rect{50, 50, 200, 200});
    kxtest::EventLog log;
};

using Events = std::vector<std::string>;

TEST_F(GestureTest, TapIsRecognisedWhereTheFingerLifts) {
    auto tap = attach<TapGestureRecognizer>(*area, "tap");
    Point seen;
    // This replaces the action from attach, so the log shows "tap" and not "tap ended".
    tap->setAction([&](GestureRecognizer& r) {
        log.add("tap");
        seen = r.locationInView(area.get());
    });
    finger.press({100, 100});
    finger.moveTo({105, 103});
    finger.lift();
    EXPECT_EQ(log.take(), Events{"tap"});
    // The finger lifts at (105, 103) and the area starts at (50, 50), which gives (55, 53). The
    // press point would have given (50, 50).
    EXPECT_EQ(seen, (Point{55, 53}));
    EXPECT_EQ(tap->state(), State::possible);  // ready for the next touch
}

TEST_F(GestureTest, TapFailsWhenTheFingerMovesOrStartsElsewhere) {
    attach<TapGestureRecognizer>(*area, "tap");
    // Moving 15 points spoils the tap, where the small move of (5, 3) in the test above did not.
    finger.drag({100, 100}, {100, 115}, 3);
    finger.tap({10, 10});  // outside the area
    EXPECT_TRUE(log.take().empty());
}

TEST_F(GestureTest, PanBeginsPastTheThresholdAndReportsTheTranslation) {
    auto pan = attach<PanGestureRecognizer>(*area, "pan");
    std::vector<Point> translations;
    pan->setAction([&](GestureRecognizer& r) {
        log.add(std::string("pan ") + name(r.state()));
        translations.push_back(pan->translation());
    });
    finger.press({100, 100});
    finger.moveTo({105, 100});  // within the threshold
    finger.moveTo({115, 100});
    finger.moveTo({130, 90});
    finger.lift();
    EXPECT_EQ(log.take(), (Events{"pan began", "pan changed", "pan ended"}));
    // Translation counts from the press, not from where the threshold was passed: 115 - 100 gives
    // 15, with the first 5 points included. Lifting repeats the last value.
    EXPECT_EQ(translations, (std::vector<Point>{{15, 0}, {30, -10}, {30, -10}}));
}

TEST_F(GestureTest, PanThatNeverBeganFailsQuietly) {
    attach<PanGestureRecognizer>(*area, "pan");
    // The finger ends about 7 points away, too little to begin, and the action is not called for
    // the failure either.
    finger.drag({100, 100}, {105, 105}, 2);
    EXPECT_TRUE(log.take().empty());
}

class LongPressTest : public GestureTest {
protected:
    // The base set-up must run first, since it shows the window and puts the area in it.
    void SetUp() override {
        GestureTest::SetUp();
        press = attach<LongPressGestureRecognizer>(*area, "press");
        press->setMinimumPressDuration(0.5);
    }
    std::shared_ptr<LongPressGestureRecognizer> press;
};

TEST_F(LongPressTest, BeginsOnceTheMinimumDurationHasPassedOnTheClock) {
    finger.press({100, 100});
    wait(0.499);
    EXPECT_TRUE(log.take().empty());
    // The two waits add up to 0.5 seconds, so the press begins at the limit itself, with no
    // further finger event.
    wait(0.001);
    EXPECT_EQ(log.take(), Events{"press began"});
    finger.moveTo({140, 100});  // moving after it began is part of the gesture
    finger.lift();
    EXPECT_EQ(log.take(), (Events{"press changed", "press ended"}));
}

TEST_F(LongPressTest, FailsWhenLiftedOrDraggedTooEarly) {
    struct Case {
        const char* what;
        std::function<void()> gesture;
    };
    const std::vector<Case> cases = {
        {"lifted early",
         [&] {
             finger.press({100, 100});
             wait(0.3);
             finger.lift();
         }},
        {"dragged",
         [&] {
             finger.press({100, 100});
             wait(0.2);
             // A move of 20 points ends the attempt for good: holding still for another second
             // does not bring the press back.
             finger.moveTo({100, 120});
             wait(1.0);
             finger.lift();
         }},
    };
    for (const auto& c : cases) {
        c.gesture();
        // Waiting after the lift would catch a timer still running from the finished touch. The
        // recogniser is shared by the cases, so it must also be back at possible before the next
        // one.
        wait(1.0);
        EXPECT_TRUE(log.take().empty()) << c.what;
        EXPECT_EQ(press->state(), State::possible) << c.what;
    }
}

TEST_F(LongPressTest, SmallMovementsWithinTheAllowanceDoNotStopIt) {
    finger.press({100, 100});
    // This is about 8.5 points away, within the allowance that the 20 points above exceeded.
    finger.moveTo({106, 106});
    wait(0.5);
    EXPECT_EQ(log.take(), Events{"press began"});
    finger.lift();
}

TEST_F(LongPressTest, APanStartedFirstTakesTheTouchAndALongPressFirstStopsThePan) {
    attach<PanGestureRecognizer>(*area, "pan");
    // Four steps of 15 points: the first begins the pan, the next three change it, and the lift
    // ends it. The wait then shows that the long press stays silent.
    finger.drag({100, 100}, {100, 160}, 4);
    wait(1.0);
    EXPECT_EQ(log.take(),
              (Events{"pan began", "pan changed", "pan changed", "pan changed", "pan ended"}));

    finger.press({100, 100});
    wait(0.5);
    // The same 60 points now count as movement of the press, because it began before the finger
    // moved; the pan reports nothing.
    finger.moveTo({100, 160});
    finger.lift();
    EXPECT_EQ(log.take(), (Events{"press began", "press changed", "press ended"}));
}

TEST_F(GestureTest, NearestRecogniserTakesTheTouch) {
    // In the window the button covers 60 to 100 both ways, so (70, 70) hits it and (200, 200) hits
    // only the area.
    auto button = std::make_shared<Button>(Rect{10, 10, 40, 40});
    button->setAction([&](Button&) { log.add("button"); });
    area->addSubview(button);
    attach<TapGestureRecognizer>(*area, "area tap");
    finger.tap({70, 70});  // on the button
    EXPECT_EQ(log.take(), Events{"button"});
    finger.tap({200, 200});  // beside it
    EXPECT_EQ(log.take(), Events{"area tap ended"});
    button->setEnabled(false);
    finger.tap({70, 70});  // a disabled button lets the area have it
    EXPECT_EQ(log.take(), Events{"area tap ended"});
}

TEST_F(GestureTest, DisabledRecognisersAndInertViewsSeeNothing) {
    auto tap = attach<TapGestureRecognizer>(*area, "tap");
    tap->setEnabled(false);
    finger.tap({100, 100});
    // The recogniser is enabled again so that the second tap tests the view's own setting alone.
    tap->setEnabled(true);
    area->setUserInteractionEnabled(false);
    finger.tap({100, 100});
    EXPECT_TRUE(log.take().empty());
}

TEST_F(GestureTest, PinchReachesTheNearestPinchRecogniserUnderThePoint) {
    // It covers 50 to 150 in the window, so the pinch at (60, 60) lands on it. Having only a tap
    // recogniser, it is passed over and the area's pinch recogniser gets the gesture.
    auto inner = std::make_shared<View>(Rect{0, 0, 100, 100});
    area->addSubview(inner);
    auto outer = attach<PinchGestureRecognizer>(*area, "outer");
    attach<TapGestureRecognizer>(*inner, "tap");
    double scale = 0;
    outer->setAction([&](GestureRecognizer& r) {
        log.add(std::string("outer ") + name(r.state()));
        scale = outer->scale();
    });
    finger.pinch({60, 60}, 1.25);
    EXPECT_EQ(log.take(), (Events{"outer began", "outer changed", "outer ended"}));
    EXPECT_EQ(scale, 1.25);
    finger.pinch({10, 10}, 2.0);  // outside the area
    EXPECT_TRUE(log.take().empty());
}

TEST_F(GestureTest, ActionMayRemoveItsViewMidTouch) {
    auto tap = attach<TapGestureRecognizer>(*area, "tap");
    // A plain pointer is captured, since a shared one would keep the view alive and defeat the
    // test. Removing the view then drops its last reference while the tap is still being handled.
    View* shown = area.get();
    tap->setAction([shown](GestureRecognizer&) { shown->removeFromSuperview(); });
    area.reset();  // the window holds the only reference now
    finger.tap({100, 100});
    EXPECT_TRUE(window->subviews().empty());
}

}  // namespace
}  // namespace platform
