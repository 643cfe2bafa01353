// The map screen's toolbar buttons, on the manual clock, as the user taps them.

#include <gtest/gtest.h>

#include <cmath>

#include "map/mapViewController.h"
#include "platform/foundation/device.h"
#include "platform/foundation/log.h"
#include "platform/ui/animator.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_animation.h"
#include "screens/PlaneSettingsTableView.h"
#include "screens/favouritesViewController.h"
#include "tests/mapdisplay/map_toolbar_fixture.h"

namespace {

using platform::BarButtonSystemItem;

class MapToolbarButtonsTest : public kxtest::MapToolbarTest {
protected:
    void SetUp() override { fixture.show(); }
    // Where the toolbar is drawn at this moment of the animation. Its frame() already holds the
    // end position once a slide has begun, so only this one can show progress.
    platform::Rect extraFrame() { return screen().extraToolbar()->presentationFrame(); }
};

TEST_F(MapToolbarButtonsTest, TheTopToolbarHoldsSettingsRefreshBookmarksAndMore) {
    const auto& items = screen().topToolbar()->items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0]->title(), "Settings");
    EXPECT_EQ(items[1]->systemItem(), BarButtonSystemItem::flexibleSpace);
    EXPECT_EQ(items[2]->systemItem(), BarButtonSystemItem::refresh);
    EXPECT_EQ(items[3]->systemItem(), BarButtonSystemItem::bookmarks);
    EXPECT_EQ(items[4], screen().moreButton());
    EXPECT_TRUE(sameImage(screen().moreButton()->image(), "down.png"));

    // Settings: a new settings screen each time, cross-dissolving in.
    tap(*screen().topToolbar(), topItem(0));
    const auto settings =
        std::dynamic_pointer_cast<PlaneSettingsTableView>(screen().presentedViewController());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->modalTransitionStyle(), platform::ModalTransitionStyle::crossDissolve);
    fixture.driver.advance(1.0);  // the fade in ends
    settings->closePress();
    fixture.driver.advance(1.0);
    EXPECT_EQ(screen().presentedViewController(), nullptr);
    // The first settings screen is still held by the test, so its memory cannot be reused and a
    // different pointer proves a new object.
    tap(*screen().topToolbar(), topItem(0));
    const auto again = screen().presentedViewController();
    EXPECT_TRUE(again && again != settings);
    fixture.driver.advance(1.0);
    screen().dismissViewController(false);
    fixture.driver.advance(1.0);
}

TEST_F(MapToolbarButtonsTest, TheMoreButtonSlidesTheExtraToolbarInAndOut) {
    struct Slide {
        double top;        // where the extra toolbar's top edge ends up
        int tag;           // set as the slide starts
        const char* more;  // the more button's picture, likewise
    };
    // Twice the toolbar's 44 points above the screen's top edge. Slid out, it stands at 43,
    // overlapping the 44 point top toolbar by one point.
    constexpr double kStartTop = -88;
    // Carries each slide's end over as the next one's start; the third slide repeats the first to
    // show that the cycle closes.
    double from = kStartTop;
    for (const Slide slide :
         {Slide{43, 1, "up.png"}, Slide{-88, 0, "down.png"}, Slide{43, 1, "up.png"}}) {
        SCOPED_TRACE(slide.top);
        tap(*screen().topToolbar(), *screen().moreButton());
        EXPECT_EQ(screen().extraToolbar()->tag(), slide.tag);
        EXPECT_TRUE(sameImage(screen().moreButton()->image(), slide.more));
        // The clock has not moved since the tap, so the drawn position is still the old one while
        // the frame checked next is already the new one.
        EXPECT_EQ(extraFrame().minY(), from) << "the slide has only started";
        EXPECT_EQ(screen().extraToolbar()->frame().minY(), slide.top);

        fixture.driver.advance(mapViewController::kSlideDuration / 2);
        // Both directions pass the same middle: (-88 + 43) / 2 = -22.5.
        EXPECT_NEAR(extraFrame().minY(), (from + slide.top) / 2, 1e-3) << "half way at half time";
        // The extra 0.02 s carries the clock past the end of the slide, so that the final position
        // can be compared exactly.
        fixture.driver.advance(mapViewController::kSlideDuration / 2 + 0.02);
        EXPECT_EQ(extraFrame().minY(), slide.top);
        EXPECT_EQ(extraFrame().width(), 320);
        EXPECT_EQ(extraFrame().height(), 44);
        from = slide.top;
    }
    EXPECT_FALSE(platform::Animator::shared().isAnimating()) << "no frame timer left running";
}

// The tag is the button's only record of the toolbar's state: 0 for hidden, 1 for slid out. With
// another value morePress() changes neither tag, position nor picture.
TEST_F(MapToolbarButtonsTest, ATagOtherThanZeroOrOneLeavesTheExtraToolbarAlone) {
    for (const int tag : {2, -1, 7}) {
        screen().extraToolbar()->setTag(tag);
        screen().morePress();
        EXPECT_EQ(screen().extraToolbar()->tag(), tag);
        EXPECT_EQ(extraFrame().minY(), -88);
        EXPECT_TRUE(sameImage(screen().moreButton()->image(), "down.png"));
        EXPECT_FALSE(platform::Animator::shared().isAnimating());
    }
}

TEST_F(MapToolbarButtonsTest, TheSlideFollowsTheTopToolbarsHeight) {
    struct Case {
        double barHeight;  // 0: no top toolbar
        double shown;
        double hidden;
    };
    // Shown is the bar's height less one, hidden is minus twice the height: 30 gives 29 and -60.
    // The case without a bar must stay last, since the toolbar is not put back and setFrame()
    // would then be called on null.
    for (const Case c : {Case{44, 43, -88}, Case{30, 29, -60}, Case{0, -1, 0}}) {
        SCOPED_TRACE(c.barHeight);
        if (c.barHeight > 0) {
            screen().topToolbar()->setFrame({0, 0, 320, c.barHeight});
        } else {
            screen().setTopToolbar(nullptr);
        }
        // Called directly because the last case has no top toolbar, and so no more button to tap.
        screen().showSlideView();
        fixture.driver.advance(1.0);
        EXPECT_EQ(extraFrame().minY(), c.shown);
        screen().hideSlideView();
        fixture.driver.advance(1.0);
        EXPECT_EQ(extraFrame().minY(), c.hidden);
    }
}

TEST_F(MapToolbarButtonsTest, TheSlidingToolbarTakesNoTapsUntilItStops) {
    // Counts by tag, so that alerts raised by other parts of the screen do not disturb the result.
    const auto namingAlerts = [] {
        size_t count = 0;
        for (const auto& alert : platform::AlertLog::shared().shown())
            count += alert->tag() == mapViewController::kBookmarkAlertTag;
        return count;
    };
    tap(*screen().topToolbar(), *screen().moreButton());
    // The slide must still be running at 0.5 s and be over at 0.8 s, so kSlideDuration has to lie
    // between the two for this test to hold.
    fixture.driver.advance(0.5);
    const auto& add = *screen().extraToolbar()->items()[0];
    tap(*screen().extraToolbar(), add);
    EXPECT_EQ(namingAlerts(), 0u);
    fixture.driver.advance(0.3);
    // Starts the count afresh, so the one alert expected below can come only from the second tap.
    platform::AlertLog::shared().clear();
    tap(*screen().extraToolbar(), add);
    EXPECT_EQ(namingAlerts(), 1u);
}

// Refresh: an immediate request for every aircraft on a device that multitasks, the timers
// started again on one that does not.
TEST_F(MapToolbarButtonsTest, RefreshAsksForFreshDataAsTheDeviceAllows) {
    auto& live = ksLiveDataManager::sharedInstance();
    for (const bool multitasking : {true, false}) {
        SCOPED_TRACE(multitasking ? "multitasking" : "no multitasking");
        // Starts from the facts already overridden by the fixture, so that the model and the scale
        // stay and only multitasking changes.
        platform::DeviceFacts device = platform::currentDevice();
        device.multitaskingSupported = multitasking;
        platform::overrideDevice(device);
        live.startTimer();
        // Lets the requests caused by starting the timers go out before they are counted.
        fixture.driver.runUntilIdle();
        const auto poll = live.pollTimer();
        const auto delta = live.deltaTimer();
        // Also the index of the next request: with 3 made so far, the refresh's own is number 3,
        // counting from zero.
        const size_t before = fixture.transport->requestCount();

        tap(*screen().topToolbar(), topItem(2));
        fixture.driver.runUntilIdle();
        EXPECT_EQ(fixture.transport->requestCount(), before + 1);
        EXPECT_NE(fixture.transport->request(before).url().find("planeUpdateFAA.php"),
                  std::string::npos);
        // The same timer object must remain when multitasking, and a different one must have taken
        // its place otherwise.
        EXPECT_EQ(live.pollTimer() == poll, multitasking) << "the poll timer started again or not";
        EXPECT_EQ(live.deltaTimer() == delta, multitasking);
        EXPECT_TRUE(live.pollTimer()->isValid());
        EXPECT_TRUE(live.deltaTimer()->isValid());
        // The live data manager is shared, so the timers are stopped for the next pass to start
        // its own.
        live.stopTimer();
    }
}

}  // namespace
