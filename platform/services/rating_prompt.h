#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/url_opener.h"

namespace platform {

// The texts of the prompt, each looked up in the string table and filled with the program's
// name.
struct RatingAlert {
    std::string title;              // "Rate %@"
    std::string message;            // "If you enjoy using %@, would you mind ..."
    std::string cancelButtonTitle;  // "No, Thanks"
    std::string rateButtonTitle;    // "Rate %@"
    std::string remindButtonTitle;  // "Remind me later"
};

enum class RatingChoice { declined, rate, remindLater };

// Shows the alert (the UI layer's alert view) and later calls `chosen`, on the main thread,
// with the button the user tapped.
using RatingAlertPresenter =
    std::function<void(const RatingAlert& alert, std::function<void(RatingChoice)> chosen)>;

struct RatingPromptConfiguration {
    std::string applicationName;     // shown in the texts
    std::string applicationVersion;  // a rating or a refusal holds for this version only
    std::string storePageAddress;    // the program's review page in the store
};

// The store rating prompt. It counts a use at each launch and each return to the foreground and
// asks for a rating once 3 days have passed since the first use of this version and at least 11
// uses are counted; never again for this version once the user declined or rated it, and again
// 1 day after the user asked to be reminded. "Rate" opens the store page. The counts live in the
// user defaults; a new version starts them afresh.
//
// Uses are counted on a serial queue of the prompt's own; the alert is shown on the main thread,
// one at a time. Made with std::make_shared (queued work keeps the prompt alive).
class RatingPrompt : public std::enable_shared_from_this<RatingPrompt> {
public:
    RatingPrompt(RatingPromptConfiguration configuration, UserDefaults& defaults,
                 RatingAlertPresenter presenter, UrlOpener opener = desktopUrlOpener());

    // The launch and foreground hooks: each counts a use and may then show the prompt.
    void appLaunched();
    void appEnteredForeground();

    // The alert for `applicationName`.
    static RatingAlert alertFor(const std::string& applicationName);

private:
    void countUse();
    bool shouldAsk() const;
    void ask();                          // main thread
    void answered(RatingChoice choice);  // main thread

    const RatingPromptConfiguration configuration_;
    UserDefaults& defaults_;
    const RatingAlertPresenter presenter_;
    const UrlOpener opener_;
    const std::shared_ptr<DispatchQueue> queue_;
    bool asking_ = false;  // main thread: the alert is up
};

}  // namespace platform
