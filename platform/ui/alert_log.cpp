/*
 * Keeps shown alerts alive in the order AlertView::show() records them, and filters them by their
 * visible flag on request.
 */
#include "platform/ui/alert_log.h"

#include "platform/ui/alert_view.h"

namespace platform {

AlertLog& AlertLog::shared() {
    static AlertLog log;
    return log;
}

std::vector<std::shared_ptr<AlertView>> AlertLog::visible() const {
    std::vector<std::shared_ptr<AlertView>> onScreen;
    for (const auto& alert : shown_) {
        if (alert->isVisible()) onScreen.push_back(alert);
    }
    return onScreen;
}

std::shared_ptr<AlertView> AlertLog::frontmost() const {
    const auto onScreen = visible();
    return onScreen.empty() ? nullptr : onScreen.back();
}

void AlertLog::clear() {
    // The list is emptied before any alert is dismissed, while the local copy keeps the alerts
    // alive through the loop. Calling dismiss() directly leaves the delegates untold.
    const auto alerts = std::move(shown_);
    shown_.clear();
    for (const auto& alert : alerts) {
        if (alert->isVisible()) alert->dismiss();
    }
}

}  // namespace platform
