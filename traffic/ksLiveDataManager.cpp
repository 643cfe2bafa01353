#include "traffic/ksLiveDataManager.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "traffic/traffic_notifications.h"

using platform::DispatchQueue;
using platform::Json;

namespace {

// Rows handed to the serial queue in one work item. Large enough that queueing costs little next
// to the rows' work, small enough that a lookup waiting behind a parse is not held up for long.
constexpr size_t kRowsPerBatch = 256;

}  // namespace

// One parse call: the reply it was given, where each batch of its rows starts, and its number.
struct ksLiveDataManager::ParseRun {
    ParseRun(Json replyPlanes, bool isPartial, uint64_t number)
        : planes(std::move(replyPlanes)),
          members(planes.members()),
          partial(isPartial),
          generation(number) {}

    const Json planes;
    const Json::MemberRange members;
    std::vector<Json::MemberIterator> batchStarts;
    const bool partial;
    const uint64_t generation;
};

ksLiveDataManager& ksLiveDataManager::sharedInstance() {
    static auto* const manager = new ksLiveDataManager();
    return *manager;
}

ksLiveDataManager::ksLiveDataManager()
    : serialQueue_(DispatchQueue::serial("com.quillane.serialqueue")),
      sharedQueue_(platform::OperationQueue::make("com.quillane.livedata.requests")) {
    sharedQueue_->setMaxConcurrentOperationCount(1);
}

ksLiveDataManager::~ksLiveDataManager() {
    stopTimer();
    sharedQueue_->cancelAllOperations();
    parsesInFlight_.wait();
}

void ksLiveDataManager::parseLiveData(bool partial, bool isGlobal) {
    const Json planes = mainDictionary_;
    if (planes.size() == 0 || !planes.isObject()) {
        platform::log("We had an empty response, probably from a fast start operation");
        firstLoadComplete_ = true;
        return;
    }
    if (alreadyLoading_) return;
    timeStamp_ = platform::clock().now();
    alreadyLoading_ = true;

    auto run = std::make_shared<ParseRun>(planes, partial, ++parsesStarted_);
    size_t index = 0;
    for (auto it = run->members.begin(); it != run->members.end(); ++it, ++index) {
        if (index % kRowsPerBatch == 0) run->batchStarts.push_back(it);
    }
    platform::DispatchGroup rows;
    for (size_t batch = 0; batch < run->batchStarts.size(); ++batch) {
        rows.async(serialQueue_, [this, run, batch] { applyRows(*run, batch); });
    }
    parsesInFlight_.enter();
    rows.notify(DispatchQueue::global(), [this, run] { completeParse(*run); });

    alreadyLoading_ = false;
    firstLoadComplete_ = true;
    if (isGlobal) hasGotGlobalData_ = true;
}

void ksLiveDataManager::applyRows(const ParseRun& run, size_t batch) {
    PlaneArray created;
    auto it = run.batchStarts[batch];
    const auto end = run.members.end();
    for (size_t n = 0; n < kRowsPerBatch && it != end; ++n, ++it) {
        Json::Member member = *it;
        const bool usable = PlaneRow::isUsable(member.value);
        if (AircraftTable::Entry* known = staticDictionary_.find(member.key)) {
            known->listedBy = run.generation;
            if (!usable) continue;  // a known record keeps all its values
            known->plane->setReport(PlaneRow(std::move(member.value)));
            known->plane->updateThreadedCoord();
        } else if (usable) {
            auto plane = std::make_shared<QUILPlane>(std::string(member.key),
                                                     PlaneRow(std::move(member.value)));
            staticDictionary_.insert(plane->adsHex(), plane, run.generation);
            created.push_back(std::move(plane));
        }
    }
    if (created.empty()) return;
    // New records place their markers and build their titles on the main thread, one task for
    // the whole batch.
    DispatchQueue::main()->async([created = std::move(created)] {
        for (const auto& plane : created)
            plane->setUp();
    });
}

void ksLiveDataManager::removeUnlisted(const ParseRun& run) {
    removeArray_.clear();
    if (run.partial) return;
    // Compared with this parse's own reply: a reply parsed meanwhile (a bounded refresh, say)
    // must not make this one remove what it listed. An address that a later reply listed stays.
    staticDictionary_.eraseIf([&](const AircraftTable::Entry& entry) {
        if (entry.listedBy >= run.generation) return false;
        removeArray_.push_back(entry.plane);
        return true;
    });
}

void ksLiveDataManager::completeParse(const ParseRun& run) {
    size_t aircraft = 0;
    serialQueue_->sync([&] {
        removeUnlisted(run);
        aircraft = staticDictionary_.size();
    });
    platform::log("Live data: " + std::to_string(run.planes.size()) + " aircraft in a " +
                  (run.partial ? "bounded" : "full") + " reply, " + std::to_string(aircraft) +
                  " in the table");
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(kLiveDataJsonUpdatedNotification);
    center.post(kDataUpdateNotification);
    if (const auto flightNo = takePendingLaunch()) {
        center.post(flightNoExists(*flightNo) ? kLaunchProcessedNotification
                                              : kLaunchNotPresentNotification);
    }
    parsesInFlight_.leave();
}

void ksLiveDataManager::processLaunchWithFlightNo(std::string flightNo) {
    std::lock_guard lock(launchMutex_);
    processLaunch_ = true;
    flightnoAPNS_ = std::move(flightNo);
}

std::optional<std::string> ksLiveDataManager::takePendingLaunch() {
    std::lock_guard lock(launchMutex_);
    if (!std::exchange(processLaunch_, false)) return std::nullopt;
    return flightnoAPNS_;
}

ksLiveDataManager::PlaneArray ksLiveDataManager::getPlaneArray() const {
    PlaneArray planes;
    serialQueue_->sync([&] {
        planes.reserve(staticDictionary_.size());
        for (const auto& entry : staticDictionary_.entries())
            planes.push_back(entry.plane);
    });
    return planes;
}

std::shared_ptr<QUILPlane> ksLiveDataManager::getPlaneObject(std::string_view adsHex) const {
    std::shared_ptr<QUILPlane> plane;
    serialQueue_->sync([&] {
        if (auto* entry = staticDictionary_.find(adsHex)) {
            plane = entry->plane;
        }
    });
    return plane;
}

namespace {

// Plain text equality: a flight number is never read as a pattern, and a record whose flight
// number is not text never matches. An empty flight number names no flight, so it matches no
// record, not even one without a flight number.
bool hasFlightNo(const QUILPlane& plane, std::string_view flightNo) {
    if (flightNo.empty()) return false;
    const Json value = plane.planeFlightNo();
    return value.isText() && value.text() == flightNo;
}

}  // namespace

std::shared_ptr<QUILPlane> ksLiveDataManager::getFlightnoObject() const {
    std::string flightNo;
    {
        std::lock_guard lock(launchMutex_);
        flightNo = flightnoAPNS_;
    }
    for (auto& plane : getPlaneArray()) {
        if (hasFlightNo(*plane, flightNo)) return plane;
    }
    return nullptr;
}

bool ksLiveDataManager::flightNoExists(std::string_view flightNo) const {
    for (const auto& plane : getPlaneArray()) {
        if (hasFlightNo(*plane, flightNo)) return true;
    }
    return false;
}

ksLiveDataManager::PlaneArray ksLiveDataManager::getRemoveArray() const {
    PlaneArray removed;
    serialQueue_->sync([&] { removed = removeArray_; });
    return removed;
}
