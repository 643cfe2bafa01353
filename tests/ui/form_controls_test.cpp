// The switch and the segmented control, tapped as a finger taps them.

#include <gtest/gtest.h>

#include "platform/ui/finger.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch_control.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

class FormControlsTest : public kxtest::UiTest {
protected:
    void SetUp() override { showWindow(); }
    // The loop runs until idle after the tap, so work the tap has queued is done before the test
    // looks.
    void tap(Point point) {
        finger.tap(point);
        driver.runUntilIdle();
    }
};

TEST_F(FormControlsTest, ATapFlipsTheSwitchAndThenTellsItsAction) {
    const auto control = std::make_shared<Switch>(Point{20, 100});
    window->addSubview(control);
    std::vector<bool> told;
    // Reading isOn inside the action shows that the switch has already flipped by the time it
    // tells: the two taps give true, then false.
    control->setAction([&told](Switch& flipped) { told.push_back(flipped.isOn()); });
    EXPECT_FALSE(control->isOn());
    tap({50, 110});
    tap({50, 110});
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    // Set by the program: shown, not told.
    control->setOn(true, false);
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(control->frame().size, Switch::kSize);
}

TEST_F(FormControlsTest, ATapOnAnotherSegmentSelectsItAndThenTellsTheAction) {
    const auto control = std::make_shared<SegmentedControl>(
        std::vector<std::string>{"Normal", "Satellite", "Hybrid"}, Rect{10, 100, 300, 30});
    window->addSubview(control);
    std::vector<int> told;
    control->setAction(
        [&told](SegmentedControl& picked) { told.push_back(picked.selectedSegmentIndex()); });
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    // A selection made by the program is not told, so 1 is absent from the expected list.
    control->setSelectedSegmentIndex(1);
    // Three segments share 300 points, 100 each: 250 falls in the last one, index 2, and 20 in the
    // first, index 0.
    tap({10 + 250, 115});
    tap({10 + 250, 115});  // the selected one again: no change, nothing told
    tap({10 + 20, 115});
    EXPECT_EQ(told, (std::vector<int>{2, 0}));
    // Three segments have indices 0 to 2; an index of 3 clears the selection and is not cut to 2.
    control->setSelectedSegmentIndex(3);
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
}

}  // namespace
}  // namespace platform
