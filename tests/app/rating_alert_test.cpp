/*
 * Takes the rating prompt through the alert a user sees. Each case builds a prompt over its own
 * defaults file, counts uses on the manual clock until an alert is frontmost, and taps one of its
 * buttons on the headless screen. The recorded store pages and one more use a day later then show
 * what the answer did. The alert log and the recorder outlive a case, so both are cleared before
 * the next prompt is made.
 */
#include "app/rating_alert.h"

#include <gtest/gtest.h>

#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_fixture.h"

namespace {

using platform::RatingChoice;

constexpr double kDay = 24 * 60 * 60;
constexpr const char* kStorePage = "https://store.example/kestrix/review";

// The rating prompt as the program makes it, with the alert it shows on the headless screen, a
// manual clock and a recorder for the store page.
class RatingAlertTest : public kxtest::UiTest {
protected:
    void SetUp() override { showWindow(); }

    std::shared_ptr<platform::RatingPrompt> makePrompt(platform::UserDefaults& defaults) {
        return std::make_shared<platform::RatingPrompt>(
            platform::RatingPromptConfiguration{"Kestrix", "1.0", kStorePage}, defaults,
            presentRatingAlert, [this](const std::string& url) {
                opened.push_back(url);
                return true;
            });
    }

    // Counts uses until the prompt shows: ten now, the eleventh three days later.
    std::shared_ptr<platform::AlertView> useUntilAsked(platform::RatingPrompt& prompt) {
        for (int use = 0; use < 10; ++use)
            prompt.appLaunched();
        driver.runUntilIdle();
        driver.advance(3 * kDay);
        prompt.appEnteredForeground();
        driver.runUntilIdle();
        // Null when no alert is up, so callers check the result before using it.
        return platform::AlertLog::shared().frontmost();
    }

    // Taps the button with `title` on the screen, as the user does.
    void tap(const platform::AlertView& alert, const std::string& title) {
        for (const auto& view : alert.subviews()) {
            const auto* button = dynamic_cast<const platform::Button*>(view.get());
            if (button && button->title() == title) {
                // A button's frame is in the alert's coordinates, so the alert converts the centre
                // to the window's, where the finger taps.
                finger.tap(alert.convertPointToView(button->frame().center(), nullptr));
                driver.runUntilIdle();
                return;
            }
        }
        ADD_FAILURE() << "no button " << title;
    }

    std::vector<std::string> opened;
};

TEST_F(RatingAlertTest, EachButtonDoesWhatItSays) {
    const struct {
        const char* button;
        bool opensStorePage;
        bool asksAgainTheNextDay;
    } cases[] = {
        {"No, Thanks", false, false},
        {"Rate Kestrix", true, false},
        {"Remind me later", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        kxtest::TempFolder folder;
        // A new file for each case, so an answer stored by one button cannot silence the prompt
        // for the next.
        platform::UserDefaults defaults{folder / "defaults.json"};
        opened.clear();
        platform::AlertLog::shared().clear();
        const auto prompt = makePrompt(defaults);
        const auto alert = useUntilAsked(*prompt);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Rate Kestrix");
        EXPECT_EQ(alert->buttonTitles(),
                  (std::vector<std::string>{"No, Thanks", "Rate Kestrix", "Remind me later"}));

        tap(*alert, c.button);
        EXPECT_FALSE(alert->isVisible());
        EXPECT_EQ(opened, c.opensStorePage ? std::vector<std::string>{kStorePage}
                                           : std::vector<std::string>{});
        // The eleventh use came on day 3, so this twelfth falls on day 4. Only the reminder answer
        // may bring the alert back then.
        driver.advance(kDay);
        prompt->appLaunched();
        driver.runUntilIdle();
        const auto again = platform::AlertLog::shared().frontmost();
        EXPECT_EQ(again != nullptr, c.asksAgainTheNextDay);
        if (again) tap(*again, "No, Thanks");  // an alert waits for its answer
    }
}

}  // namespace
