#pragma once

#include <mutex>

namespace platform {

// The status bar's network activity indicator: it counts the requests in flight and shows while
// there is at least one and it is enabled. Any thread may use it.
class NetworkActivityIndicator {
  public:
    static NetworkActivityIndicator& sharedManager();

    void setEnabled(bool enabled);
    bool isEnabled() const;

    void incrementActivityCount();
    // Never goes below zero.
    void decrementActivityCount();
    int activityCount() const;

    bool isNetworkActivityIndicatorVisible() const;

  private:
    mutable std::mutex mutex_;
    bool enabled_ = false;
    int activityCount_ = 0;
};

}  // namespace platform
