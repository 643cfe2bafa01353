/*
 * Asks the transport about the host and carries the answer to the main queue, where the status is
 * stored and announced.
 */
#include "platform/net/reachability_monitor.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"

namespace platform {

ReachabilityMonitor::ReachabilityMonitor(std::string host) : host_(std::move(host)) {}

void ReachabilityMonitor::startNotifier() {
    httpTransport()->checkReachability(host_, [weak = weak_from_this()](
                                                  NetworkReachabilityStatus status) {
        DispatchQueue::main()->async([weak, status] {
            auto self = weak.lock();
            // The weak pointer lets a monitor be dropped during a check. An answer equal to the
            // current status, initially reachable, posts nothing.
            if (!self || self->status_ == status) return;
            self->status_ = status;
            NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, self.get());
        });
    });
}

}  // namespace platform
