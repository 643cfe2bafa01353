/*
 * Turns each track reply into two lists, points and heights, that share an index. Both request
 * forms meet in one helper, whose reply handler filters the rows into local lists and then queues
 * their move into the members on the serial queue. The getters copy the members through that same
 * queue. With several requests in flight, the accepted reply handled last decides the lists,
 * whichever aircraft it was for.
 */
#include "traffic/ksFlightPathDataManager.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_encoding.h"
#include "platform/net/http_client.h"
#include "platform/net/json_request_operation.h"
#include "traffic/data_server.h"
#include "traffic/traffic_notifications.h"

using platform::Json;

namespace {

// Positions in a track row.
constexpr size_t kLatitude = 0;
constexpr size_t kLongitude = 1;
constexpr size_t kHeight = 2;

// A row gives a point when it holds a latitude and a longitude as numbers and a height.
bool isTrackPoint(const Json& row) {
    // The size test comes first, so the indexing stays in range; the height may be of any JSON
    // type.
    return row.isArray() && row.size() >= 3 && row[kLatitude].isNumber() &&
           row[kLongitude].isNumber();
}

}  // namespace

ksFlightPathDataManager& ksFlightPathDataManager::sharedInstance() {
    static auto* const manager = new ksFlightPathDataManager();
    return *manager;
}

ksFlightPathDataManager::ksFlightPathDataManager()
    : serialQueue_(platform::DispatchQueue::serial("com.quillane.serialqueuepath")),
      requests_(platform::OperationQueue::make("com.quillane.path.requests")) {}

ksFlightPathDataManager::~ksFlightPathDataManager() {
    requests_->cancelAllOperations();
    // The queue runs in order, so this empty item returns only after the queued list changes,
    // which use this object.
    serialQueue_->sync([] {});
}

void ksFlightPathDataManager::getPathFromServer(std::string_view adsHex) {
    request("/APPAPI/planeFlightPath.php?adshex=" + platform::percentEncoded(adsHex));
}

void ksFlightPathDataManager::getPathFromServer(std::string_view adsHex, int64_t timestamp) {
    request("/APPAPI/planeFlightPath.php?adshex=" + platform::percentEncoded(adsHex) +
            "&tmestamp=" + std::to_string(timestamp));
}

void ksFlightPathDataManager::request(const std::string& pathAndQuery) {
    platform::HttpClient client(dataServerBaseAddress());
    requests_->addOperation(platform::JsonRequestOperation::make(
        client.requestWithMethod("GET", pathAndQuery),
        [this](const Json& reply) { replaceTrack(reply); }, nullptr));
}

void ksFlightPathDataManager::replaceTrack(const Json& reply) {
    // A reply of another shape changes nothing; a missing "path" is an empty track.
    const Json rows = reply["path"];
    if (!reply.isObject() || !(rows.isArray() || rows.isNull())) return;

    std::vector<platform::Coordinate> points;
    std::vector<Json> heights;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Json row = rows[i];
        // Rows [51.5, -0.1, 3000] and [51.6, null, 3100] leave one point and one height.
        if (!isTrackPoint(row)) continue;  // skipped whole, so the lists stay in step
        points.push_back({row[kLatitude].doubleValue(), row[kLongitude].doubleValue()});
        heights.push_back(row[kHeight]);
    }
    // One work item replaces both lists, so no other item on the queue sees them out of step.
    serialQueue_->async([this, points = std::move(points), heights = std::move(heights)]() mutable {
        pathArray_ = std::move(points);
        heightArray_ = std::move(heights);
    });
    // The lists may not be replaced yet, but a getter called from here on waits behind that
    // change.
    platform::NotificationCenter::defaultCenter().post(kPathUpdatedNotification);
}

std::vector<platform::Coordinate> ksFlightPathDataManager::getPathArray() const {
    std::vector<platform::Coordinate> points;
    serialQueue_->sync([&] { points = pathArray_; });
    return points;
}

std::vector<Json> ksFlightPathDataManager::getHeightArray() const {
    std::vector<Json> heights;
    serialQueue_->sync([&] { heights = heightArray_; });
    return heights;
}
