#include "traffic/ksTimeManager.h"

#include <cmath>

#include "platform/foundation/clock.h"
#include "platform/net/http_client.h"
#include "platform/net/json_request_operation.h"
#include "traffic/data_server.h"

ksTimeManager& ksTimeManager::sharedInstance() {
    static auto* const manager = new ksTimeManager();
    return *manager;
}

ksTimeManager::ksTimeManager()
    : requests_(platform::OperationQueue::make("com.quillane.timesync")) {}

ksTimeManager::~ksTimeManager() {
    requests_->cancelAllOperations();
}

void ksTimeManager::getAndSetOffset() {
    platform::HttpClient client(dataServerBaseAddress());
    requests_->addOperation(platform::JsonRequestOperation::make(
        client.requestWithMethod("GET", "/APPAPI/timesync.php"),
        [this](const platform::Json& reply) {
            const platform::Json serverTime = reply["servertime"];
            if (!serverTime.isNumber()) return;  // without the server's clock, keep the old offset
            const double offset = std::trunc(platform::clock().now() - serverTime.doubleValue());
            // Not finite, or beyond any clock: not an answer to keep.
            if (!(std::fabs(offset) < 1e15)) return;
            globalOffset_ = static_cast<int64_t>(offset);
        },
        nullptr));
}
