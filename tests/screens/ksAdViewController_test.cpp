/*
 * Drives the advertisement screen over a presenter with a simulated clock, checking when its close
 * button starts to work, which picture it shows and which address its store button opens. The
 * tests that need a presented screen get it from show(), act on it, let the driver run the loop,
 * and then look at the presented controller or the recorded addresses.
 */
#include "screens/ksAdViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/user_defaults.h"
#include "platform/graphics/image_catalog.h"
#include "tests/screens/screen_fixture.h"

namespace {

class AdScreenTest : public kxtest::ScreenTest {
protected:
    AdScreenTest() { platform::ImageCatalog::shared().setFolders({KX_RESOURCES_DIR}); }

    // The number is set before the screen is presented, because the picture is looked up as the
    // screen appears. present() runs the loop until it is idle, so the screen returned has already
    // appeared.
    std::shared_ptr<ksAdViewController> show(int number) {
        auto made = std::make_shared<ksAdViewController>(ksAdViewController::kLayoutName, opener());
        made->setAdNumber(number);
        present(made);
        return made;
    }
};

TEST_F(AdScreenTest, TheCloseButtonCanBeUsedTwoSecondsAfterTheViewLoaded) {
    const auto ad = show(1);
    EXPECT_FALSE(ad->closeButton()->isEnabled());
    ad->closeButton()->performAction();  // a tap on it does nothing yet
    driver.runUntilIdle();
    EXPECT_EQ(presenter->presentedViewController(), ad);
    // Stops 0.01 s short of the delay to see the button still disabled; the next 0.01 s reaches
    // the delay exactly.
    driver.advance(ksAdViewController::kCloseButtonDelay - 0.01);
    EXPECT_FALSE(ad->closeButton()->isEnabled());
    driver.advance(0.01);
    EXPECT_TRUE(ad->closeButton()->isEnabled());
    ad->closeButton()->performAction();
    driver.runUntilIdle();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(AdScreenTest, AScreenGoneBeforeTwoSecondsIsNotTouched) {
    auto ad = std::make_shared<ksAdViewController>();
    // Asking for the view loads it, which starts the delay, so the wait is still pending when the
    // screen is released.
    ad->view();
    ad.reset();
    driver.advance(ksAdViewController::kCloseButtonDelay);  // nothing to enable, nothing fails
}

TEST_F(AdScreenTest, ShowsThePictureOfItsNumberOnceItAppears) {
    for (int number = 1; number <= 7; ++number) {
        SCOPED_TRACE(number);
        const auto ad = show(number);
        const auto& picture = ad->adImage()->image();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), (platform::Size{320, 436}));
        const auto named = platform::ImageCatalog::shared().imageNamed(std::to_string(number));
        ASSERT_TRUE(named);
        EXPECT_EQ(picture->pixels(), named->pixels());
        ad->closePress();
        driver.runUntilIdle();
    }
    // A number with no picture leaves the view empty; the screen still closes.
    const auto missing = show(8);
    EXPECT_FALSE(missing->adImage()->image());
    missing->closePress();
    driver.runUntilIdle();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(AdScreenTest, TheStoreButtonOpensTheStorePageInTheBrowser) {
    const auto ad = show(2);
    ad->storePress();
    // The first press found no stored address and opened the built-in one. The key is removed
    // again below because the standard defaults are shared by the whole process.
    platform::UserDefaults::standard().setString("ksStoreWebPageAddress",
                                                 "https://store.example/kestrix");
    ad->storePress();
    platform::UserDefaults::standard().remove("ksStoreWebPageAddress");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://apps.example.com/kestrix",
                                                "https://store.example/kestrix"}));
    EXPECT_EQ(presenter->presentedViewController(), ad);  // it stays beneath the browser
}

}  // namespace
