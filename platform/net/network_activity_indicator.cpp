/*
 * Keeps one count and one switch under a mutex and works out visibility from both when asked, so
 * each increment needs its own decrement.
 */
#include "platform/net/network_activity_indicator.h"

namespace platform {

NetworkActivityIndicator& NetworkActivityIndicator::sharedManager() {
    // Never destroyed: transfers may still end while the process exits.
    static auto* const indicator = new NetworkActivityIndicator();
    return *indicator;
}

void NetworkActivityIndicator::setEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
}

bool NetworkActivityIndicator::isEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

void NetworkActivityIndicator::incrementActivityCount() {
    std::lock_guard lock(mutex_);
    ++activityCount_;
}

void NetworkActivityIndicator::decrementActivityCount() {
    std::lock_guard lock(mutex_);
    // A surplus decrement at zero is dropped, so it cannot swallow a later increment.
    if (activityCount_ > 0) --activityCount_;
}

int NetworkActivityIndicator::activityCount() const {
    std::lock_guard lock(mutex_);
    return activityCount_;
}

bool NetworkActivityIndicator::isNetworkActivityIndicatorVisible() const {
    std::lock_guard lock(mutex_);
    // Both fields are read under one lock; calling isEnabled() here would lock the non-recursive
    // mutex twice.
    return enabled_ && activityCount_ > 0;
}

}  // namespace platform
