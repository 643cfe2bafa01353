// The live-data requests: the two timers, the decisions of the four request operations, the wire
// form of the global and bounded queries, and the handlers of their replies.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/net/http_client.h"
#include "platform/net/json_request_operation.h"
#include "platform/net/net_error.h"
#include "settings/ksSettingsManager.h"
#include "traffic/data_server.h"
#include "traffic/ksLiveDataManager.h"
#include "traffic/live_data_reply.h"
#include "traffic/traffic_notifications.h"

namespace {

// Six delta intervals long. Each poll tick stops the delta timer and, when it sends the global
// query, starts it afresh, so bounded queries fill the time between two global ones.
constexpr double kPollInterval = 120.0;
constexpr double kDeltaInterval = 20.0;
constexpr double kGlobalQueryTimeout = 20.0;
constexpr size_t kBoundsCount = 4;

// Four bounds or more, the first four (the ones sent) finite numbers.
bool isUsable(const ksLiveDataManager::Bounds& bounds) {
    // The size test must come first: with fewer than four values, begin() + kBoundsCount would run
    // past the end.
    return bounds.size() >= kBoundsCount &&
           std::all_of(bounds.begin(), bounds.begin() + kBoundsCount,
                       [](double bound) { return std::isfinite(bound); });
}

// "north,south,east,west", each in its shortest round-trip form whatever the locale; nullopt
// when the bounds are not usable.
std::optional<std::string> boundsText(const ksLiveDataManager::Bounds& bounds) {
    if (!isUsable(bounds)) return std::nullopt;
    std::string text;
    for (size_t i = 0; i < kBoundsCount; ++i) {
        // The longest shortest-form double takes 24 characters, so 32 always suffice and the error
        // code needs no check. For example {52.0, 51.5, 0.25, -1.0} becomes "52,51.5,0.25,-1".
        char digits[32];
        const auto written = std::to_chars(digits, digits + sizeof digits, bounds[i]);
        if (i > 0) text += ',';
        text.append(digits, written.ptr);
    }
    return text;
}

void invalidate(const std::shared_ptr<platform::Timer>& timer) {
    if (timer) timer->invalidate();
}

}  // namespace

// Both old timers are invalidated first, so a second start leaves no earlier pair ticking. The
// direct update is needed because a repeating timer first fires only after a full interval.
void ksLiveDataManager::startTimer() {
    invalidate(pollTimer_);
    invalidate(deltaTimer_);
    updateLiveDataFromServer();
    // The callbacks of both timers hold a bare this, so the timers must be invalidated before the
    // manager is destroyed.
    pollTimer_ = platform::Timer::scheduled(
        kPollInterval, true, [this](platform::Timer&) { updateLiveDataFromServerWithTimer(); });
    startDeltaTimer();
}

// Stops further ticks only; a request already queued still runs and its reply is still parsed.
void ksLiveDataManager::stopTimer() {
    invalidate(pollTimer_);
    invalidate(deltaTimer_);
}

// Overwrites deltaTimer_ without invalidating it, so callers must do that first.
void ksLiveDataManager::startDeltaTimer() {
    deltaTimer_ = platform::Timer::scheduled(kDeltaInterval, true, [this](platform::Timer&) {
        updateLiveDataFromServerWithCurrentBounds();
    });
}

// The delta timer stays stopped on both early returns. After a global query it restarts, which
// gives that query a full delta interval before a bounded one would cancel it in sendQuery.
void ksLiveDataManager::updateLiveDataFromServerWithTimer() {
    invalidate(deltaTimer_);
    if (!firstLoadComplete_ && mainBoundsArray_) {
        platform::log("Not got it, starting fast start");
        updateLiveDataFromServerWithBounds(mainBoundsArray_);
        return;
    }
    if (ksSettingsManager::sharedInstance().AutoRefresh() == 0) return;
    sendQuery(Query::global, nullptr, false, true);
    startDeltaTimer();
}

void ksLiveDataManager::updateLiveDataFromServer() {
    if (!firstLoadComplete_ && mainBoundsArray_) {
        updateLiveDataFromServerWithBounds(mainBoundsArray_);
        return;
    }
    sendQuery(Query::global, nullptr, false, true);
}

void ksLiveDataManager::updateLiveDataFromServerWithCurrentBounds() {
    if (!mainBoundsArray_) return;
    // Until global data has come, a bounded update has nothing to refine, so the tick goes to the
    // first-load or global query instead.
    if (!hasGotGlobalData_) {
        updateLiveDataFromServer();
        return;
    }
    sendQuery(Query::bounded, &*mainBoundsArray_, true, false);
}

// The bounds come by value, so callers can pass mainBoundsArray_ itself and have the copy moved
// back into it. Sending does not set firstLoadComplete_; while it stays unset, the next poll tick
// repeats this query.
void ksLiveDataManager::updateLiveDataFromServerWithBounds(std::optional<Bounds> bounds) {
    if (firstLoadComplete_) return;
    hasGotGlobalData_ = false;
    mainBoundsArray_ = std::move(bounds);
    if (!mainBoundsArray_) {
        // Setting this flag turns later calls into no-ops and makes updateLiveDataFromServer
        // choose the global query.
        firstLoadComplete_ = true;
        platform::log("No array");
        return;
    }
    // Too short, or holding a value that is not a finite number: nothing can be asked for, and
    // the global query takes over.
    if (!isUsable(*mainBoundsArray_)) {
        firstLoadComplete_ = true;
        platform::log("Out of bounds");
        return;
    }
    sendQuery(Query::bounded, &*mainBoundsArray_, false, false);
}

// A bounded query needs a non-null bounds pointer; a global one ignores it. The partial and
// isGlobal flags do not affect the request, they only travel to parseLiveData with the reply.
void ksLiveDataManager::sendQuery(Query query, const Bounds* bounds, bool partial, bool isGlobal) {
    std::optional<std::string> boundsValue;
    if (query == Query::bounded) {
        boundsValue = boundsText(*bounds);
        // Unusable bounds stay in mainBoundsArray_, so delta ticks can bring them here. Returning
        // now leaves any request in flight uncancelled.
        if (!boundsValue) {
            platform::log("Not asking for the bounds: they are not four finite numbers");
            return;
        }
    }
    const ksSettingsManager& settings = ksSettingsManager::sharedInstance();
    const std::string routeType = settings.ICAOType() == 1 ? "IATA" : "ICAO";
    platform::HttpClient client(dataServerBaseAddress());
    const std::string faa = std::to_string(settings.FAAData());
    std::string path = "/APPAPI/planeUpdateFAA.php?routetype=" + routeType;
    if (query == Query::global) {
        // Without a stored time stamp the query sends ts=0.
        const int64_t ts = timeStamp_ ? static_cast<int64_t>(*timeStamp_) : 0;
        path += "&FAA=" + faa + "&ts=" + std::to_string(ts);
    } else {
        path += "&bounds=" + *boundsValue + "&FAA=" + faa;
    }
    platform::HttpRequest request = client.requestWithMethod("POST", path);
    if (query == Query::global) request.setTimeoutInterval(kGlobalQueryTimeout);
    client.setReachabilityStatusChangeBlock([](platform::NetworkReachabilityStatus status) {
        if (status == platform::NetworkReachabilityStatus::notReachable) {
            platform::NotificationCenter::defaultCenter().post(kNetworkingRefreshFailNotification);
        }
    });
    auto operation = platform::JsonRequestOperation::makeReading<platform::JsonRows>(
        std::move(request),
        [](std::string&& body) -> std::variant<platform::JsonRows, platform::Error> {
            auto read = readLiveDataReply(std::move(body));
            if (!read.ok()) {
                return platform::netError(platform::NetErrorCode::cannotParseBody,
                                          std::move(read.error));
            }
            return std::move(read.rows);
        },
        [this, partial, isGlobal](platform::JsonRows&& planes) {
            // parseLiveData receives only the flags, so the rows must be stored before it runs.
            setMainDictionary(std::move(planes));
            parseLiveData(partial, isGlobal);
        },
        [](const platform::Error& error) {
            // A failure is only logged here; the next timer tick that sends a query acts as the
            // retry.
            platform::log("Failed: " + error.localizedDescription);
        });
    // Only the newest request survives: every older one is cancelled before it is added.
    if (sharedQueue_->operationCount() > 0) sharedQueue_->cancelAllOperations();
    // Adding comes last, since cancelAllOperations would otherwise cancel the new request too.
    sharedQueue_->addOperation(std::move(operation));
}
