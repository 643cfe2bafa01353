/*
 * Drives an action sheet through a real window and checks its button order, its dismissal and what
 * its delegate hears. The fixture shows the window and builds a four-button sheet; a press, by
 * finger or by index, ends in the recording delegate. At most one sheet is shown at a time, and a
 * sheet that has gone ignores further presses.
 */
#include "platform/ui/action_sheet.h"

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/finger.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

// The flag starts out true, so reading false later proves both that the callback ran and that the
// sheet was already hidden by then.
struct RecordingDelegate : ActionSheetDelegate {
    std::vector<int> pressed;
    bool shownWhenPressed = true;
    void actionSheet(ActionSheet& sheet, int clickedButtonAtIndex) override {
        pressed.push_back(clickedButtonAtIndex);
        shownWhenPressed = sheet.isVisible();
    }
};

class ActionSheetTest : public kxtest::UiTest {
protected:
    void SetUp() override { showWindow(); }

    std::shared_ptr<ActionSheet> share() {
        return std::make_shared<ActionSheet>(
            "Share", delegate, "Cancel", std::vector<std::string>{"Facebook", "Tweet", "Email"});
    }
    // The sheet's button with this title, in the window.
    Point buttonCentre(const ActionSheet& sheet, const std::string& title) {
        // Only direct subviews are searched. The centre is converted to window coordinates because
        // the finger taps the window.
        for (const auto& view : sheet.subviews()) {
            auto button = std::dynamic_pointer_cast<Button>(view);
            if (button && button->title() == title) {
                const Rect frame = button->convertRectToView(button->bounds(), window.get());
                return {frame.midX(), frame.midY()};
            }
        }
        ADD_FAILURE() << "no button " << title;
        return {};
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ActionSheetTest, TheOtherButtonsComeInOrderAndCancelLast) {
    const auto sheet = share();
    EXPECT_EQ(sheet->buttonTitles(),
              (std::vector<std::string>{"Facebook", "Tweet", "Email", "Cancel"}));
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    // An empty cancel title adds no button, and -1 stands for its index.
    const ActionSheet noCancel("t", {}, "", {"A", "B"});
    EXPECT_EQ(noCancel.cancelButtonIndex(), -1);
}

TEST_F(ActionSheetTest, ATappedButtonTakesTheSheetAwayAndTellsItsIndex) {
    const auto sheet = share();
    sheet->showInView(*window);
    EXPECT_EQ(ActionSheet::shown(), sheet);
    EXPECT_EQ(sheet->frame(), window->bounds());
    EXPECT_DOUBLE_EQ(sheet->panelFrame().maxY(), window->bounds().height());

    Finger(*window).tap(buttonCentre(*sheet, "Tweet"));
    driver.runUntilIdle();
    EXPECT_EQ(delegate->pressed, std::vector<int>{1});
    EXPECT_FALSE(delegate->shownWhenPressed);
    EXPECT_FALSE(sheet->superview());
    EXPECT_FALSE(ActionSheet::shown());
    // Gone: a later press does nothing.
    sheet->clickButtonAtIndex(0);
    EXPECT_EQ(delegate->pressed, std::vector<int>{1});
}

TEST_F(ActionSheetTest, AnIndexOfNoButtonDoesNothingAndANewSheetTakesTheOldOnesPlace) {
    const auto first = share();
    first->showInView(*window);
    // The buttons are 0 to 3, so 4 is the first index past the end.
    first->clickButtonAtIndex(4);
    first->clickButtonAtIndex(-1);
    EXPECT_TRUE(delegate->pressed.empty());
    EXPECT_TRUE(first->isVisible());

    const auto second = share();
    second->showInView(*window);
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(ActionSheet::shown(), second);
    second->clickButtonAtIndex(second->cancelButtonIndex());
    // Both sheets share this delegate, so a lone 3 also shows that replacing the first sheet
    // counted as no press.
    EXPECT_EQ(delegate->pressed, std::vector<int>{3});
}

}  // namespace
}  // namespace platform
