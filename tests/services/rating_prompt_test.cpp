/*
 * Drives the rating prompt through launches and returns to the foreground on a manual clock, and
 * checks after which uses it asks. Scenarios are lists of steps that the fixture runs one by one,
 * recording alerts, answering them where a step says so and noting opened addresses. The counts
 * live in a defaults file shared by the prompts a test makes, so a new prompt object stands for a
 * new launch of the program.
 */
#include "platform/services/rating_prompt.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/support/loop_driver.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

constexpr double kHour = 60 * 60;
constexpr double kDay = 24 * kHour;
constexpr const char* kStorePage = "https://store.example/app/id0000000000?action=write-review";

enum class Hook { launch, foreground };

// One use of the program. The default `answer` lets a step that asks leave its alert open, which
// later steps can rely on.
struct Step {
    double after;  // seconds on the clock before the hook runs
    Hook hook;
    bool asks;                                          // whether the prompt shows after this use
    std::optional<RatingChoice> answer = std::nullopt;  // tapped when it shows; none leaves it up
};

struct Case {
    const char* what;
    std::vector<Step> steps;
};

// `count` uses at once, none of which asks.
std::vector<Step> quietUses(int count, Hook hook = Hook::launch) {
    // The zero delay puts these uses at the current clock time, so ten of them followed by a step
    // of three days make that step the eleventh use, exactly three days after the first.
    return std::vector<Step>(static_cast<std::size_t>(count), Step{0, hook, false});
}

std::vector<Step> operator+(std::vector<Step> steps, const std::vector<Step>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

class RatingPromptTest : public ::testing::Test {
protected:
    kxtest::LoopDriver driver;
    kxtest::TempFolder folder;
    // Declared after `folder`, whose path it needs when it is built.
    UserDefaults defaults{folder / "defaults.json"};
    std::vector<RatingAlert> shown;
    std::function<void(RatingChoice)> answer;  // the alert that is up, if any
    std::vector<std::string> opened;

    // The callbacks record into the fixture, so prompts made one after another share `shown`,
    // `answer` and `opened`, as well as the stored counts.
    std::shared_ptr<RatingPrompt> makePrompt(std::string version = "1.0") {
        return std::make_shared<RatingPrompt>(
            RatingPromptConfiguration{"Kestrix", std::move(version), kStorePage}, defaults,
            [this](const RatingAlert& alert, std::function<void(RatingChoice)> chosen) {
                shown.push_back(alert);
                answer = std::move(chosen);
            },
            [this](const std::string& url) {
                opened.push_back(url);
                return true;
            });
    }

    // Runs the steps and fails at the first one whose outcome differs.
    void run(RatingPrompt& prompt, const std::vector<Step>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const auto& step = steps[i];
            driver.advance(step.after);
            // An alert is recognised by `shown` growing during the step, so earlier alerts may
            // stay in the list.
            const auto before = shown.size();
            if (step.hook == Hook::launch)
                prompt.appLaunched();
            else
                prompt.appEnteredForeground();
            driver.runUntilIdle();
            // A failed ASSERT leaves only this helper; the calling test goes on with its next
            // statement.
            ASSERT_EQ(shown.size() > before, step.asks) << "use " << i + 1;
            if (step.asks && step.answer) {
                // The callback is taken out of the member before it runs. An alert shown from
                // within the call could then store its own callback without having it cleared
                // afterwards.
                std::exchange(answer, nullptr)(*step.answer);
                driver.runUntilIdle();
            }
        }
    }
};

TEST_F(RatingPromptTest, AsksOnlyAsTheRulesSay) {
    // Both limits must be met: more than ten uses, and three full days since the first. With nine
    // quiet uses the one on day three is the tenth and stays silent, and the next one asks. With
    // eleven quiet uses, `3 * kDay - 1` is one second short. A reminder has the same kind of edge:
    // silent at `kDay - 1`, asking one second later. An alert left unanswered blocks further ones,
    // even after more than a day.
    const std::vector<Case> cases = {
        {"eleven uses on the first day do not ask",
         quietUses(11) + std::vector<Step>{{3 * kDay - 1, Hook::launch, false}}},
        {"the eleventh use three days after the first asks",
         quietUses(10) + std::vector<Step>{{3 * kDay, Hook::launch, true}}},
        {"three days and ten uses do not ask, the eleventh does",
         quietUses(9) +
             std::vector<Step>{{3 * kDay, Hook::launch, false}, {0, Hook::launch, true}}},
        {"returns to the foreground count as uses",
         quietUses(1) + quietUses(9, Hook::foreground) +
             std::vector<Step>{{4 * kDay, Hook::foreground, true}}},
        {"after a refusal it never asks again",
         quietUses(10) + std::vector<Step>{{3 * kDay, Hook::launch, true, RatingChoice::declined},
                                           {30 * kDay, Hook::launch, false},
                                           {0, Hook::foreground, false}}},
        {"after a rating it never asks again",
         quietUses(10) + std::vector<Step>{{3 * kDay, Hook::launch, true, RatingChoice::rate},
                                           {30 * kDay, Hook::launch, false}}},
        {"a reminder asks again one day later",
         quietUses(10) +
             std::vector<Step>{{3 * kDay, Hook::launch, true, RatingChoice::remindLater},
                               {0, Hook::foreground, false},
                               {kDay - 1, Hook::launch, false},
                               {1, Hook::launch, true, RatingChoice::remindLater},
                               {kDay, Hook::foreground, true}}},
        {"one alert at a time", quietUses(10) + std::vector<Step>{{3 * kDay, Hook::launch, true},
                                                                  {kHour, Hook::foreground, false},
                                                                  {kDay, Hook::foreground, false}}},
    };
    for (const auto& [what, steps] : cases) {
        SCOPED_TRACE(what);
        // The defaults and the clock carry over from case to case. Removing the stored version is
        // enough to make the prompt count from the beginning, as the counts belong to a version.
        defaults.remove("kxRatingVersion");  // a fresh installation
        answer = nullptr;
        shown.clear();
        run(*makePrompt(), steps);
    }
}

TEST_F(RatingPromptTest, TheAlertReadsAsTheProgramsOwnTexts) {
    auto prompt = makePrompt();
    run(*prompt, quietUses(10) + std::vector<Step>{{3 * kDay, Hook::launch, true}});
    ASSERT_EQ(shown.size(), 1u);
    // The program's name from the configuration appears in the title, the message and the rate
    // button.
    EXPECT_EQ(shown[0].title, "Rate Kestrix");
    EXPECT_EQ(shown[0].message,
              "If you enjoy using Kestrix, would you mind taking a moment to rate it? It won't "
              "take more than a minute. Thanks for your support!");
    EXPECT_EQ(shown[0].cancelButtonTitle, "No, Thanks");
    EXPECT_EQ(shown[0].rateButtonTitle, "Rate Kestrix");
    EXPECT_EQ(shown[0].remindButtonTitle, "Remind me later");
}

TEST_F(RatingPromptTest, RatingOpensTheStorePageAndNothingElseDoes) {
    auto prompt = makePrompt();
    run(*prompt,
        quietUses(10) + std::vector<Step>{{3 * kDay, Hook::launch, true, RatingChoice::remindLater},
                                          {kDay, Hook::launch, true, RatingChoice::rate}});
    // Two alerts were answered but one address was opened, so choosing the reminder opened
    // nothing.
    EXPECT_EQ(opened, std::vector<std::string>{kStorePage});
}

TEST_F(RatingPromptTest, TheCountsOutliveTheProcessAndANewVersionStartsAfresh) {
    run(*makePrompt(), quietUses(10));
    {
        // A second object on the same file shows that the count was written out, and not merely
        // held in memory by `defaults`.
        UserDefaults later(defaults.file());  // the next launch reads what this one wrote
        EXPECT_EQ(later.integerForKey("kxRatingUseCount"), 10);
    }
    // A new prompt takes up the ten stored uses, so this is the eleventh, three days after the
    // first, and it asks.
    run(*makePrompt(), std::vector<Step>{{3 * kDay, Hook::launch, true, RatingChoice::declined}});
    // The refusal given under 1.0 does not bind 1.1, and the first use under 1.1 starts a new
    // three days. The eleventh use comes one second early and stays silent; the twelfth, a second
    // later, asks.
    run(*makePrompt("1.1"), quietUses(10) + std::vector<Step>{{3 * kDay - 1, Hook::launch, false},
                                                              {1, Hook::launch, true}});
}

}  // namespace
}  // namespace platform
