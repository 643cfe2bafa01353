#include "screens/ModalAlert.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/timer.h"
#include "platform/ui/alert_log.h"
#include "platform/ui/button.h"
#include "tests/ui/ui_fixture.h"

namespace {

using platform::AlertLog;
using platform::Key;
using platform::KeyPress;
using platform::RunLoop;

// The prompt in a shown window. What the user does is queued on the main loop before the prompt
// is asked for, so it happens while the prompt waits, as the user's input does.
class ModalAlertTest : public kxtest::UiTest {
protected:
    void SetUp() override { showWindow(); }

    void whileShown(std::function<void()> step) { RunLoop::main().post(std::move(step)); }
    void type(std::string text) {
        whileShown([this, text] { window->insertText(text); });
    }
    void pressReturn() {
        whileShown([this] { window->keyPressed(KeyPress{Key::returnKey}); });
    }
    // Taps the frontmost alert's button of that title on the screen.
    void tap(std::string title) {
        whileShown([this, title] {
            const auto alert = AlertLog::shared().frontmost();
            ASSERT_TRUE(alert);
            for (const auto& subview : alert->subviews()) {
                auto* button = dynamic_cast<platform::Button*>(subview.get());
                if (button && button->title() == title) {
                    finger.tap(button->convertPointToView(button->bounds().center(), nullptr));
                    return;
                }
            }
            ADD_FAILURE() << "no button " << title;
        });
    }
    std::optional<std::string> prompt() {
        return ModalAlert::prompt("Location Bookmark", "Name this location");
    }
};

TEST_F(ModalAlertTest, AnswersWhatWasTypedWhenOkOrDoneEndsIt) {
    enum class End { ok, done, cancel };
    struct Case {
        const char* name;
        std::string typed;
        End end;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"Ok", "Home field", End::ok, "Home field"},
        {"Done", "Home field", End::done, "Home field"},
        {"Cancel", "Home field", End::cancel, std::nullopt},
        {"nothing typed", "", End::ok, std::nullopt},
        {"blanks are kept", "   ", End::ok, "   "},
        {"nothing is trimmed", " Heathrow ", End::done, " Heathrow "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(c.typed);
        switch (c.end) {
            case End::ok:
                tap("Ok");
                break;
            case End::done:
                pressReturn();
                break;
            case End::cancel:
                tap("Cancel");
                break;
        }
        EXPECT_EQ(prompt(), c.answer);
        EXPECT_EQ(AlertLog::shared().frontmost(), nullptr);
    }
}

TEST_F(ModalAlertTest, DoneThenOkAnswersOnceAndTheLoopAroundTheCallGoesOn) {
    std::optional<std::string> answer;
    int answers = 0;
    bool followUp = false;
    // The prompt is asked for from within a run of the main loop, which ends on its own signal.
    std::shared_ptr<platform::AlertView> alert;
    whileShown([&] {
        type("Name");
        whileShown([&] { alert = AlertLog::shared().frontmost(); });
        pressReturn();
        // Ok pressed on the alert that Done is taking away.
        whileShown([&] { alert->clickButtonAtIndex(1); });
        answer = prompt();
        ++answers;
        whileShown([&] {
            followUp = true;
            RunLoop::main().stop();
        });
    });
    RunLoop::main().run();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, "Name");
    EXPECT_TRUE(followUp);
}

TEST_F(ModalAlertTest, TimersAndQueuedWorkGoOnWhileThePromptWaits) {
    int fired = 0;
    const auto timer = platform::Timer::scheduled(1.0, false, [&](platform::Timer&) { ++fired; });
    whileShown([&] { driver.clock().advance(1.0); });
    whileShown([&] { EXPECT_EQ(fired, 0); });  // the timer's turn comes after this one
    tap("Cancel");
    EXPECT_EQ(prompt(), std::nullopt);
    EXPECT_EQ(fired, 1);
}

TEST_F(ModalAlertTest, TheAlertHoldsAFieldForThePromptUnderTheStatement) {
    std::shared_ptr<platform::AlertView> shown;
    whileShown([&] {
        shown = AlertLog::shared().frontmost();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title(), "100% of %@ done");  // a statement is no format
        EXPECT_EQ(shown->buttonTitles(), (std::vector<std::string>{"Cancel", "Ok"}));
        auto* field = dynamic_cast<platform::TextField*>(
            shown->viewWithTag(ModalAlertDelegate::kTextFieldTag));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->placeholder(), "Airport");
        EXPECT_EQ(field->bounds().size, (platform::Size{260, 30}));
        EXPECT_TRUE(field->isFirstResponder());
        EXPECT_EQ(field->borderStyle(), platform::TextField::BorderStyle::roundedRect);
        EXPECT_EQ(field->clearButtonMode(), platform::TextField::ViewMode::whileEditing);
        // Centred in the box, between the title and the buttons.
        const platform::Rect box = shown->boxFrame();
        EXPECT_EQ(field->center(), (platform::Point{box.midX(), box.maxY() - 82}));
        EXPECT_TRUE(box.contains(field->frame().origin));
    });
    tap("Cancel");
    ModalAlert::prompt("Airport", "100% of %@ done");
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->isVisible());
}

}  // namespace
