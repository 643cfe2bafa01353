#pragma once

#include <memory>
#include <string>

#include "platform/net/http_transport.h"

namespace platform {

// Posted on the main thread, with the monitor as its object, when a monitor's status changes.
inline constexpr const char* kReachabilityChangedNotification =
    "kNetworkReachabilityChangedNotification";

// Watches whether a named host can be reached. The stand-in looks once, when its notifier
// starts: the host counts as reachable when the transport can resolve its name. Made with
// std::make_shared; main thread only.
class ReachabilityMonitor : public std::enable_shared_from_this<ReachabilityMonitor> {
public:
    explicit ReachabilityMonitor(std::string host);

    const std::string& host() const { return host_; }
    NetworkReachabilityStatus status() const { return status_; }

    void startNotifier();

private:
    const std::string host_;
    NetworkReachabilityStatus status_ = NetworkReachabilityStatus::reachable;
};

}  // namespace platform
