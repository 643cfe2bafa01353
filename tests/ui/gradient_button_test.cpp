/*
 * Checks the two styles of a shaded button by reading pixels from a rendered screen. The fixture
 * puts a titled button on a white background, so that anything drawn outside the button would
 * stand out. Tests compare the top and bottom edges, find the title by its darkness, and tap the
 * button to see that it still acts.
 */
#include "platform/ui/gradient_button.h"

#include <gtest/gtest.h>

#include "tests/graphics/pixel_probes.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

class GradientButtonTest : public kxtest::UiTest {
protected:
    void SetUp() override {
        showWindow();
        auto background = std::make_shared<View>(Rect{0, 0, 320, 100});
        background->setBackgroundColor(Color::whiteColor());
        window->addSubview(background);
        button->setTitle("Use GPS for home location");
        button->setAction([this](Button&) { ++taps; });
        background->addSubview(button);
    }
    std::shared_ptr<GradientButton> button =
        std::make_shared<GradientButton>(Rect{20, 30, 280, 40});
    int taps = 0;
};

TEST_F(GradientButtonTest, TheWhiteStyleIsShadedFromWhiteAtTheTopToGreyBelow) {
    button->setStyle(GradientButton::Style::white);
    EXPECT_EQ(button->titleColor(), Color::gray(0.2));
    const Image frame = screen.renderToImage();
    // The button spans y from 30 to 70, so rows 31 and 68 lie just inside its upper and lower
    // edges.
    const Color top = frame.colorAt(60, 31);
    const Color bottom = frame.colorAt(60, 68);
    EXPECT_GT(top.red, 0.95);
    EXPECT_LT(bottom.red, 0.88);
    EXPECT_GT(bottom.red, 0.75);
    EXPECT_TRUE(kxtest::colorAt(frame, {10, 50}, Color::whiteColor())) << "nothing outside it";
    // The dark title lies within the button.
    int titlePixels = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 320; ++x) {
            // The limit of 0.4 lies between the title's 0.2 and the shading, which stays above
            // 0.75 at the bottom, so a pixel this dark belongs to the title. The scan stops at the
            // edge of the white background.
            if (frame.colorAt(x, y).red > 0.4) continue;
            EXPECT_TRUE(Rect(20, 30, 280, 40).contains({x + 0.5, y + 0.5})) << x << ", " << y;
            ++titlePixels;
        }
    }
    // Without this count the loop above would also pass if no title were drawn.
    EXPECT_GT(titlePixels, 100);

    finger.tap({160, 50});
    EXPECT_EQ(taps, 1);
}

TEST_F(GradientButtonTest, TheStandardStyleIsDarkWithAWhiteTitle) {
    EXPECT_EQ(button->style(), GradientButton::Style::standard);
    EXPECT_EQ(button->titleColor(), Color::whiteColor());
    const Image frame = screen.renderToImage();
    EXPECT_LT(frame.colorAt(60, 31).red, 0.5);
    EXPECT_LT(frame.colorAt(60, 68).red, frame.colorAt(60, 31).red);
}

}  // namespace
}  // namespace platform
