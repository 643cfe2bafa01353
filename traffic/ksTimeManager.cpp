#include "traffic/ksTimeManager.h"

#include <cmath>

#include "platform/foundation/clock.h"
#include "platform/net/http_client.h"
#include "platform/net/json_request_operation.h"
#include "traffic/data_server.h"

namespace {

// The server times taken for a clock: from the start of 2000 to the end of 2100 (seconds since
// 1970). Outside them the server's clock is wrong or the reply is not one, and the offset it
// would give moves every dead-reckoned marker across the world; a device clock years off still
// gets its offset.
constexpr double kEarliestServerTime = 946'684'800;  // 2000-01-01 00:00:00 UTC
constexpr double kLatestServerTime = 4'133'980'800;  // 2101-01-01 00:00:00 UTC, not included

bool isPlausibleServerTime(double seconds) {
    return seconds >= kEarliestServerTime && seconds < kLatestServerTime;
}

}  // namespace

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
            // Without a plausible server clock, the old offset stays.
            const platform::Json serverTime = reply["servertime"];
            if (!serverTime.isNumber() || !isPlausibleServerTime(serverTime.doubleValue())) return;
            const double offset = std::trunc(platform::clock().now() - serverTime.doubleValue());
            // A local clock beyond any sane time gives no offset either.
            if (!(std::fabs(offset) < 1e15)) return;
            globalOffset_ = static_cast<int64_t>(offset);
        },
        nullptr));
}
