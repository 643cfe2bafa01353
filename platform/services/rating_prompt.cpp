/*
 * Counts the program's uses per version and decides when to ask for a rating. A launch or a return
 * to the foreground queues a count on the serial queue; if the stored state then allows asking,
 * control passes to the main run loop, which tests again and shows the alert. The user's choice is
 * written to the user defaults, where the next test reads it. Both threads thus share the
 * defaults, while the flag for an open alert is used on the main thread alone.
 */
#include "platform/services/rating_prompt.h"

#include <cmath>
#include <cstdint>

#include "platform/foundation/clock.h"
#include "platform/foundation/localized.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"

namespace platform {
namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;
constexpr std::int64_t kDaysUntilPrompt = 3;
constexpr std::int64_t kUsesUntilPrompt = 11;
constexpr std::int64_t kDaysBeforeReminding = 1;

// The prompt's state in the user defaults; times are whole seconds since 1970.
constexpr const char* kVersionKey = "kxRatingVersion";  // the version the counts are for
constexpr const char* kFirstUseKey = "kxRatingFirstUseDate";
constexpr const char* kUseCountKey = "kxRatingUseCount";
constexpr const char* kDeclinedKey = "kxRatingDeclined";
constexpr const char* kRatedKey = "kxRatingRated";
constexpr const char* kReminderKey = "kxRatingReminderDate";  // 0: no reminder asked for

// Whole seconds, because the defaults keep these times as integers.
std::int64_t nowInSeconds() {
    return static_cast<std::int64_t>(std::floor(clock().now()));
}

// The text for `format` with the program's name in place of each "%@".
std::string filled(std::string_view format, const std::string& name) {
    std::string text = localized(format);
    // The search resumes behind the inserted name, so a name that itself holds "%@" is not filled
    // again and the loop ends.
    for (auto at = text.find("%@"); at != std::string::npos; at = text.find("%@", at + name.size()))
        text.replace(at, 2, name);
    return text;
}

}  // namespace

RatingPrompt::RatingPrompt(RatingPromptConfiguration configuration, UserDefaults& defaults,
                           RatingAlertPresenter presenter, UrlOpener opener)
    : configuration_(std::move(configuration)),
      defaults_(defaults),
      presenter_(std::move(presenter)),
      opener_(std::move(opener)),
      queue_(DispatchQueue::serial("rating prompt")) {}

RatingAlert RatingPrompt::alertFor(const std::string& applicationName) {
    return {
        filled("Rate %@", applicationName),
        filled("If you enjoy using %@, would you mind taking a moment to rate it? It won't take "
               "more than a minute. Thanks for your support!",
               applicationName),
        filled("No, Thanks", applicationName),
        filled("Rate %@", applicationName),
        filled("Remind me later", applicationName),
    };
}

void RatingPrompt::appLaunched() {
    countUse();
}

void RatingPrompt::appEnteredForeground() {
    countUse();
}

void RatingPrompt::countUse() {
    queue_->async([self = shared_from_this()] {
        auto& defaults = self->defaults_;
        const auto& version = self->configuration_.applicationVersion;
        // Any other version, an older one too, starts afresh, with the present use counted as its
        // first.
        if (defaults.stringForKey(kVersionKey) == version) {
            defaults.setInteger(kUseCountKey, defaults.integerForKey(kUseCountKey) + 1);
        } else {
            defaults.setString(kVersionKey, version);
            defaults.setInteger(kFirstUseKey, nowInSeconds());
            defaults.setInteger(kUseCountKey, 1);
            defaults.setBool(kDeclinedKey, false);
            defaults.setBool(kRatedKey, false);
            defaults.setInteger(kReminderKey, 0);
        }
        defaults.synchronize();
        // This test on the queue spares the main thread a task when it is not yet time to ask.
        if (self->shouldAsk()) RunLoop::main().post([self] { self->ask(); });
    });
}

bool RatingPrompt::shouldAsk() const {
    if (defaults_.boolForKey(kDeclinedKey) || defaults_.boolForKey(kRatedKey)) return false;
    if (defaults_.integerForKey(kUseCountKey) < kUsesUntilPrompt) return false;
    const auto now = nowInSeconds();
    // With a first use at 1000000, this lets the prompt through from 1259200 on, as 3 days are
    // 259200 seconds.
    if (now - defaults_.integerForKey(kFirstUseKey) < kDaysUntilPrompt * kDay) return false;
    const auto reminder = defaults_.integerForKey(kReminderKey);
    // A reminder asked for at 2000000 holds the prompt back until 2086400.
    return reminder == 0 || now - reminder >= kDaysBeforeReminding * kDay;
}

void RatingPrompt::ask() {
    // An answer given since the use was counted may have settled the question.
    if (asking_ || !shouldAsk()) return;
    // Set before the presenter is called: a choice made within that call clears the flag, and
    // setting it afterwards would block every later prompt.
    asking_ = true;
    presenter_(alertFor(configuration_.applicationName),
               [self = shared_from_this()](RatingChoice choice) { self->answered(choice); });
}

void RatingPrompt::answered(RatingChoice choice) {
    asking_ = false;
    switch (choice) {
        case RatingChoice::declined:
            defaults_.setBool(kDeclinedKey, true);
            break;
        case RatingChoice::rate:
            // The tap itself counts as a rating, whether or not a page can be opened.
            defaults_.setBool(kRatedKey, true);
            if (configuration_.storePageAddress.empty())
                log("Rating prompt: no store page address is configured");
            else
                opener_(configuration_.storePageAddress);
            break;
        case RatingChoice::remindLater:
            // The use count and first use date stay, so the first use counted after the wait can
            // ask again.
            defaults_.setInteger(kReminderKey, nowInSeconds());
            break;
    }
    defaults_.synchronize();
}

}  // namespace platform
