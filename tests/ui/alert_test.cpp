/*
 * Exercises alert views from construction to dismissal, through taps, button indexes and code, and
 * checks the delegate's callbacks, the drawn box and keyboard focus. Showing an alert enters it in
 * the shared alert log and, when there is a window, adds it there. Pressing a button tells the
 * delegate and takes the alert away, but its record stays until the log is cleared. The log is
 * shared state, so the tests that count its entries need it empty at their start.
 */
#include <gtest/gtest.h>

#include "platform/ui/alert_log.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/text_field.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

// The text is read during the callback, so the tests can check that what was typed is still
// available when the press is reported.
struct RecordingDelegate : AlertViewDelegate {
    std::vector<std::pair<int, int>> answers;  // (tag, button index)
    std::string text;
    void alertView(AlertView& alert, int clickedButtonAtIndex) override {
        answers.emplace_back(alert.tag(), clickedButtonAtIndex);
        text = alert.textFieldText();
    }
};

class AlertTest : public kxtest::UiTest {
protected:
    void SetUp() override { showWindow(); }

    // Builds the bookmark alert without showing it. Its tag, 98, comes back as the first half of
    // each recorded answer, so pressing OK gives (98, 1).
    std::shared_ptr<AlertView> naming() {
        auto alert =
            std::make_shared<AlertView>("Location Bookmark", "Name this location", delegate,
                                        "Cancel", std::vector<std::string>{"OK"});
        alert->setTag(98);
        alert->setAlertViewStyle(AlertView::Style::plainTextInput);
        return alert;
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(AlertTest, ButtonsAreTheCancelButtonFirstThenTheOthers) {
    const AlertView withCancel("t", "m", {}, "Cancel", {"OK", "Later"});
    EXPECT_EQ(withCancel.buttonTitles(), (std::vector<std::string>{"Cancel", "OK", "Later"}));
    EXPECT_EQ(withCancel.cancelButtonIndex(), 0);
    // An empty cancel title makes no button: OK moves up to index 0, and the cancel index becomes
    // -1.
    const AlertView withoutCancel("t", "m", {}, "", {"OK"});
    EXPECT_EQ(withoutCancel.numberOfButtons(), 1);
    EXPECT_EQ(withoutCancel.cancelButtonIndex(), -1);
}

TEST_F(AlertTest, ShownAlertIsRecordedAndAnsweredThroughItsDelegate) {
    auto alert = naming();
    alert->show();
    ASSERT_EQ(AlertLog::shared().frontmost(), alert);
    EXPECT_EQ(alert->superview(), window.get());

    auto shown = AlertLog::shared().frontmost();
    shown->setTextFieldText("Home field");
    // Cancel comes first in an alert, so index 1 is OK. An action sheet puts its cancel button
    // last instead.
    shown->clickButtonAtIndex(1);
    EXPECT_EQ(delegate->answers, (std::vector<std::pair<int, int>>{{98, 1}}));
    EXPECT_EQ(delegate->text, "Home field");
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_EQ(AlertLog::shared().frontmost(), nullptr);
    EXPECT_EQ(AlertLog::shared().shown().size(), 1u);  // still on record
    alert->clickButtonAtIndex(0);                      // gone: no second answer
    EXPECT_EQ(delegate->answers.size(), 1u);
}

TEST_F(AlertTest, TappingAButtonOnScreenAnswersTheAlert) {
    auto alert = naming();
    alert->show();
    driver.runUntilIdle();
    // The buttons lie side by side at the bottom of the box: Cancel left, OK right.
    std::vector<std::shared_ptr<View>> buttons;
    // The alert has other subviews besides its buttons, such as the text field, so the cast picks
    // the buttons out in subview order.
    for (const auto& subview : alert->subviews()) {
        if (dynamic_cast<Button*>(subview.get())) buttons.push_back(subview);
    }
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(dynamic_cast<Button&>(*buttons[0]).title(), "Cancel");
    EXPECT_LT(buttons[0]->frame().minX(), buttons[1]->frame().minX());
    // The centre is in the alert's own coordinates and goes to the finger unconverted, which holds
    // only while the alert's origin is also the window's.
    finger.tap(buttons[0]->frame().center());
    EXPECT_EQ(delegate->answers, (std::vector<std::pair<int, int>>{{98, 0}}));
}

TEST_F(AlertTest, AlertDrawsAsABoxInTheMiddleOfTheScreen) {
    auto alert = std::make_shared<AlertView>("Alert", "Please enable location services", delegate,
                                             "OK", std::vector<std::string>{});
    alert->show();
    driver.runUntilIdle();
    const Image& frame = *screen.lastFrame();
    // The box is 270 points wide, centred; its colour lies over the dimmed (black) screen.
    const Color box = Color::rgba(0.05 * 0.92, 0.1 * 0.92, 0.3 * 0.92);
    // On a screen 320 points wide the box runs from x = 25 to x = 295. The probes at 30 and 290
    // therefore fall just inside it, the one at 20 just outside, and the one at y = 100 above it.
    EXPECT_TRUE(kxtest::colorAt(frame, {30, 240}, box, 0.03));
    EXPECT_TRUE(kxtest::colorAt(frame, {290, 240}, box, 0.03));
    EXPECT_TRUE(kxtest::colorAt(frame, {20, 240}, Color::blackColor()));
    EXPECT_TRUE(kxtest::colorAt(frame, {160, 100}, Color::blackColor()));
}

TEST_F(AlertTest, SeveralAlertsStackAndClearTakesThemAway) {
    auto first = naming();
    auto second = naming();
    first->show();
    second->show();
    // visible() lists the alerts in the order they were shown, oldest first, and the last of them
    // is the frontmost.
    EXPECT_EQ(AlertLog::shared().visible(),
              (std::vector<std::shared_ptr<AlertView>>{first, second}));
    EXPECT_EQ(AlertLog::shared().frontmost(), second);
    // Clearing hides the alerts and forgets their records, but it is not an answer: the delegate
    // hears of no button.
    AlertLog::shared().clear();
    EXPECT_TRUE(AlertLog::shared().shown().empty());
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(window->subviews().empty());
    EXPECT_TRUE(delegate->answers.empty());
}

// Records every event an alert tells its delegate, as words.
struct EventDelegate : AlertViewDelegate {
    // Taking the log also empties it, so each check below sees only the events since the one
    // before.
    kxtest::EventLog log;
    void alertView(AlertView&, int index) override { log.add("clicked " + std::to_string(index)); }
    void willPresentAlertView(AlertView&) override { log.add("will present"); }
    void didPresentAlertView(AlertView&) override { log.add("did present"); }
    void alertViewWillDismiss(AlertView&, int index) override {
        log.add("will dismiss " + std::to_string(index));
    }
    void alertViewDidDismiss(AlertView&, int index) override {
        log.add("did dismiss " + std::to_string(index));
    }
};

using Events = std::vector<std::string>;

TEST_F(AlertTest, TheDelegateHearsTheAlertComeAndGoInTheirOrder) {
    auto events = std::make_shared<EventDelegate>();
    auto alert =
        std::make_shared<AlertView>("t", "m", events, "Cancel", std::vector<std::string>{"OK"});
    alert->show();
    // "will present" is told within show() itself, while "did present" waits for the main loop to
    // run.
    EXPECT_EQ(events->log.take(), Events{"will present"});
    driver.runUntilIdle();
    EXPECT_EQ(events->log.take(), Events{"did present"});
    alert->clickButtonAtIndex(1);
    // The press and the coming dismissal are reported at once, in this order; "did dismiss"
    // follows only when the loop runs.
    EXPECT_EQ(events->log.take(), (Events{"clicked 1", "will dismiss 1"}));
    alert->clickButtonAtIndex(0);  // gone already
    driver.runUntilIdle();
    // The second press came before the loop ran, yet it left no event, so an alert stops taking
    // presses as soon as its dismissal begins.
    EXPECT_EQ(events->log.take(), Events{"did dismiss 1"});
}

TEST_F(AlertTest, ADismissalInCodeTellsOfNoPressAndHappensOnce) {
    auto events = std::make_shared<EventDelegate>();
    auto alert =
        std::make_shared<AlertView>("t", "m", events, "Cancel", std::vector<std::string>{"OK"});
    alert->show();
    driver.runUntilIdle();
    // Drops the two presentation events, so that the check below holds the dismissal alone.
    events->log.take();
    alert->dismissWithClickedButtonIndex(1, true);
    // The first dismissal wins: this one and the press after it add nothing, and the index
    // reported stays 1.
    alert->dismissWithClickedButtonIndex(0, true);
    alert->clickButtonAtIndex(0);
    driver.runUntilIdle();
    EXPECT_EQ(events->log.take(), (Events{"will dismiss 1", "did dismiss 1"}));
    EXPECT_FALSE(alert->isVisible());
}

TEST_F(AlertTest, TheTextInputStylesGiveTheirFieldTheKeyboard) {
    auto alert = naming();
    alert->show();
    // The text below goes in through the window, which passes it to the first responder. Without
    // focus on the field it would not arrive, so the test stops here.
    ASSERT_TRUE(alert->textField()->isFirstResponder());
    window->insertText("Home field");
    alert->clickButtonAtIndex(1);
    EXPECT_EQ(delegate->text, "Home field");

    auto secure = naming();
    secure->setAlertViewStyle(AlertView::Style::secureTextInput);
    EXPECT_TRUE(secure->textField()->isSecureTextEntry());
    // Without a text-input style there is no field to type into.
    auto plain = std::make_shared<AlertView>("t", "m", delegate, "OK", std::vector<std::string>{});
    plain->show();
    // The field object exists in every style but is attached only for text input. The missing
    // first responder also shows that the answered alert gave the keyboard up.
    EXPECT_EQ(plain->textField()->superview(), nullptr);
    EXPECT_EQ(window->firstResponder(), nullptr);
}

TEST_F(AlertTest, ViewsAddedToTheAlertStayOnItWhenItShows) {
    auto alert = std::make_shared<AlertView>("t", "\n\n", delegate, "Cancel",
                                             std::vector<std::string>{"Ok"});
    auto extra = std::make_shared<View>(Rect{0, 0, 260, 30});
    alert->addSubview(extra);
    alert->show();
    EXPECT_EQ(extra->superview(), alert.get());
    // The box lies in the middle of the screen, the width of an alert.
    EXPECT_EQ(alert->boxFrame().width(), 270.0);
    EXPECT_EQ(alert->boxFrame().midX(), 160.0);
}

TEST(AlertWithoutWindowTest, IsRecordedThoughNothingShowsIt) {
    // This test has no fixture and so no window. The log outlives single tests, so it is cleared
    // before and after to keep alerts from crossing over.
    AlertLog::shared().clear();
    kxtest::LoopDriver driver;
    // The empty weak pointer stands for an alert with no delegate; a press must then still dismiss
    // it.
    auto alert = std::make_shared<AlertView>("t", "m", std::weak_ptr<AlertViewDelegate>{}, "OK",
                                             std::vector<std::string>{});
    alert->show();
    EXPECT_EQ(AlertLog::shared().frontmost(), alert);
    alert->clickButtonAtIndex(0);  // no delegate: it just goes
    EXPECT_FALSE(alert->isVisible());
    AlertLog::shared().clear();
}

}  // namespace
}  // namespace platform
