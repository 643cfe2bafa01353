/*
 * Checks a notice panel that places itself at the top of a given view, takes its height from its
 * text and removes itself when its time is up. The fixture supplies the view in a shown window,
 * and the manual clock stands in for waiting, so a test can move time to either side of the limit
 * and look at the view tree and the rendered pixels.
 */
#include "platform/ui/notice_panel.h"

#include <gtest/gtest.h>

#include "platform/ui/tap_gesture_recognizer.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

// A white 320 x 300 view at (0, 44) in a visible window, as a screen under a navigation bar.
class NoticePanelTest : public kxtest::UiTest {
protected:
    void SetUp() override {
        showWindow();
        content->setBackgroundColor(Color::whiteColor());
        window->addSubview(content);
    }
    std::shared_ptr<View> content = std::make_shared<View>(Rect{0, 44, 320, 300});
};

TEST_F(NoticePanelTest, ShowsAcrossTheTopOfTheViewAndGoesAfterItsTime) {
    auto panel = NoticePanel::show(*content, NoticeType::info, "Home Location Set",
                                   "When you next start the app it will zoom to this location. \n "
                                   "London, UK",
                                   2.0);
    EXPECT_EQ(panel->superview(), content.get());
    EXPECT_EQ(content->subviews().back(), panel) << "on top";
    EXPECT_EQ(panel->frame().origin, (Point{0, 0}));
    EXPECT_EQ(panel->frame().width(), 320);
    EXPECT_GT(panel->frame().height(), 50) << "room for the title and two lines below it";
    EXPECT_EQ(panel->type(), NoticeType::info);
    EXPECT_EQ(panel->title(), "Home Location Set");

    // Probes use window coordinates: the view starts at y 44, so 44 + 4 is four points inside the
    // panel.
    const Image shown = screen.renderToImage();
    // The dark blue-grey panel, slightly translucent over the white view.
    EXPECT_TRUE(kxtest::colorAt(shown, {300, 44 + 4}, Color::rgba(0.23, 0.28, 0.35), 0.03));
    EXPECT_TRUE(kxtest::inkBounds(shown, Color::whiteColor()));

    // The two steps end at 1.99 and 2.01 seconds, just before and just after the 2.0 asked for.
    driver.advance(1.99);
    EXPECT_EQ(panel->superview(), content.get());
    driver.advance(0.02);
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_TRUE(kxtest::colorAt(screen.renderToImage(), {300, 48}, Color::whiteColor()));
}

TEST_F(NoticePanelTest, AnErrorIsRedAndTheViewBeneathStillTakesTouches) {
    int taps = 0;
    content->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; }));
    auto panel = NoticePanel::show(*content, NoticeType::error, "Failed", "", 2.0);
    EXPECT_LT(panel->frame().height(), 50) << "a title alone";
    EXPECT_TRUE(
        kxtest::colorAt(screen.renderToImage(), {300, 48}, Color::rgba(0.74, 0.17, 0.17), 0.03));
    // y 50 is six points into the panel, so the tap lands on the panel and must reach the view
    // under it.
    finger.tap({160, 50});
    EXPECT_EQ(taps, 1);
}

TEST_F(NoticePanelTest, APanelGoneBeforeItsTimeLeavesNothingBehind) {
    {
        auto panel = NoticePanel::show(*content, NoticeType::info, "Gone", "", 2.0);
        panel->removeFromSuperview();
    }
    // Runs past the 2.0 seconds, when a timer left from the removed panel would fire.
    driver.advance(3.0);
    EXPECT_TRUE(content->subviews().empty());
}

}  // namespace
}  // namespace platform
