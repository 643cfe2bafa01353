/*
 * Shows the alert and turns the pressed button's index into a RatingChoice for the caller's
 * function. The answer object must own itself before presentRatingAlert returns and drops its
 * reference.
 */
#include "app/rating_alert.h"

#include <memory>

#include "platform/ui/alert_view.h"

namespace {

// Hears the alert's answer. The alert holds its delegate weakly, so the answer keeps itself
// alive until the alert has been answered.
class RatingAnswer final : public platform::AlertViewDelegate,
                           public std::enable_shared_from_this<RatingAnswer> {
public:
    explicit RatingAnswer(std::function<void(platform::RatingChoice)> chosen)
        : chosen_(std::move(chosen)) {}

    // Makes a cycle that alertView breaks. The object must already be held by a shared_ptr, or
    // shared_from_this throws.
    void waitForAnswer() { keepAlive_ = shared_from_this(); }

    void alertView(platform::AlertView&, int clickedButtonAtIndex) override {
        // In the order of the buttons: cancel is 0, then the other titles as presentRatingAlert
        // lists them, so index 1 gives rate.
        static constexpr platform::RatingChoice kByButton[] = {platform::RatingChoice::declined,
                                                               platform::RatingChoice::rate,
                                                               platform::RatingChoice::remindLater};
        // Moving the reference to a local breaks the cycle yet keeps chosen_ alive through the
        // call. An index outside 0 to 2 ends the wait without calling it.
        const auto self = std::move(keepAlive_);
        if (clickedButtonAtIndex >= 0 && clickedButtonAtIndex < 3) {
            chosen_(kByButton[clickedButtonAtIndex]);
        }
    }

private:
    std::function<void(platform::RatingChoice)> chosen_;
    std::shared_ptr<RatingAnswer> keepAlive_;
};

}  // namespace

void presentRatingAlert(const platform::RatingAlert& alert,
                        std::function<void(platform::RatingChoice)> chosen) {
    auto answer = std::make_shared<RatingAnswer>(std::move(chosen));
    answer->waitForAnswer();
    auto view = std::make_shared<platform::AlertView>(
        alert.title, alert.message, answer, alert.cancelButtonTitle,
        std::vector<std::string>{alert.rateButtonTitle, alert.remindButtonTitle});
    view->show();
}
