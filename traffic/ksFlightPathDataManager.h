#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/json_value.h"
#include "platform/foundation/operation_queue.h"
#include "platform/map/geometry.h"

// Fetches the track that one aircraft has flown and keeps it as two lists in step: the track
// points and the height of each, as the server sent it. Both lists belong to the serial queue
// "com.quillane.serialqueuepath"; the requests, the reply handler and the readers run on the
// main thread. Each arrival posts "com.quillane.pathupdated".
class ksFlightPathDataManager {
public:
    static ksFlightPathDataManager& sharedInstance();

    ksFlightPathDataManager();
    // Cancels the requests in flight and lets the list changes already queued finish, so that
    // nothing reaches a destroyed manager. The shared instance is never destroyed. Main thread.
    ~ksFlightPathDataManager();
    ksFlightPathDataManager(const ksFlightPathDataManager&) = delete;
    ksFlightPathDataManager& operator=(const ksFlightPathDataManager&) = delete;

    // Asks for the whole track of the aircraft, or for the part after `timestamp`. Requests run
    // side by side; each reply replaces both lists when its handler runs.
    void getPathFromServer(std::string_view adsHex);
    void getPathFromServer(std::string_view adsHex, int64_t timestamp);

    // The lists as the replies handled so far have left them.
    std::vector<platform::Coordinate> getPathArray() const;
    std::vector<platform::Json> getHeightArray() const;

private:
    void request(const std::string& pathAndQuery);
    void replaceTrack(const platform::Json& reply);

    const std::shared_ptr<platform::DispatchQueue> serialQueue_;
    const std::shared_ptr<platform::OperationQueue> requests_;
    // Serial queue only.
    std::vector<platform::Coordinate> pathArray_;
    std::vector<platform::Json> heightArray_;
};
