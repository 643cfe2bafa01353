#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/operation_queue.h"

// The data server's clock: the offset, local clock minus server clock in whole seconds, that
// turns report times on the server's clock into local time. Main thread.
class ksTimeManager {
public:
    static ksTimeManager& sharedInstance();

    ksTimeManager();
    // Cancels the request in flight, so that its reply finds no destroyed manager. The shared
    // instance is never destroyed. Main thread.
    ~ksTimeManager();
    ksTimeManager(const ksTimeManager&) = delete;
    ksTimeManager& operator=(const ksTimeManager&) = delete;

    // Asks the server for its clock; the reply, when it comes, replaces the offset. A failed
    // request, or a reply without a "servertime" number in the years 2000 to 2100, keeps the old
    // one.
    void getAndSetOffset();

    // The offset in seconds; 0.0 until the first reply.
    double getTime() const { return globalOffset_ ? static_cast<double>(*globalOffset_) : 0.0; }

    std::optional<int64_t> globalOffset() const { return globalOffset_; }
    void setGlobalOffset(std::optional<int64_t> offset) { globalOffset_ = offset; }

private:
    std::optional<int64_t> globalOffset_;
    const std::shared_ptr<platform::OperationQueue> requests_;
};
