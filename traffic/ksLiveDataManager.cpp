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
constexpr size_t kRowsPerBatch = 4096;
// Rows that one thread applies of a batch: a batch of fewer is applied on the serial queue alone.
constexpr size_t kRowsPerChunk = 1024;

}  // namespace

// One parse call: the reply it was given and its number.
struct ksLiveDataManager::ParseRun {
    const std::shared_ptr<const platform::JsonRows> planes;
    const bool partial;
    const uint64_t generation;
};

ksLiveDataManager& ksLiveDataManager::sharedInstance() {
    static auto* const manager = new ksLiveDataManager();
    return *manager;
}

ksLiveDataManager::ksLiveDataManager()
    : serialQueue_(DispatchQueue::serial("com.quillane.serialqueue")),
      sharedQueue_(platform::OperationQueue::make("com.quillane.livedata.requests")),
      mainDictionary_(std::make_shared<const platform::JsonRows>(Json::object({}), 0)) {
    sharedQueue_->setMaxConcurrentOperationCount(1);
}

ksLiveDataManager::~ksLiveDataManager() {
    stopTimer();
    sharedQueue_->cancelAllOperations();
    parsesInFlight_.wait();
}

void ksLiveDataManager::setMainDictionary(platform::JsonRows planes) {
    mainDictionary_ = std::make_shared<const platform::JsonRows>(std::move(planes));
}

void ksLiveDataManager::setMainDictionary(const Json& planes) {
    setMainDictionary(platform::JsonRows(planes, PlaneRow::kFieldCount));
}

void ksLiveDataManager::parseLiveData(bool partial, bool isGlobal) {
    const std::shared_ptr<const platform::JsonRows> planes = mainDictionary_;
    if (planes->size() == 0 || !planes->isObject()) {
        platform::log("We had an empty response, probably from a fast start operation");
        firstLoadComplete_ = true;
        return;
    }
    if (alreadyLoading_) return;
    timeStamp_ = platform::clock().now();
    alreadyLoading_ = true;

    auto run = std::make_shared<const ParseRun>(ParseRun{planes, partial, ++parsesStarted_});
    platform::DispatchGroup rows;
    for (size_t first = 0; first < planes->size(); first += kRowsPerBatch) {
        rows.async(serialQueue_, [this, run, first] { applyRows(*run, first); });
    }
    parsesInFlight_.enter();
    rows.notify(DispatchQueue::global(), [this, run] { completeParse(*run); });

    alreadyLoading_ = false;
    firstLoadComplete_ = true;
    if (isGlobal) hasGotGlobalData_ = true;
}

void ksLiveDataManager::applyRows(const ParseRun& run, size_t first) {
    const platform::JsonRows& rows = *run.planes;
    const size_t end = std::min(first + kRowsPerBatch, rows.size());
    const size_t chunks = std::max<size_t>(1, (end - first) / kRowsPerChunk);
    // The records lie all over memory, so most of the work is waiting for it. A reply lists each
    // address once and the table is only read here, so the known records take their reports side
    // by side on the pool while this queue waits; the new ones join the table afterwards.
    std::vector<std::vector<size_t>> unknown(chunks);
    platform::dispatchApply(chunks, DispatchQueue::global(), chunks - 1, [&](size_t chunk) {
        const size_t from = first + (end - first) * chunk / chunks;
        const size_t to = first + (end - first) * (chunk + 1) / chunks;
        // Fetching the chunk's records ahead lets the waits overlap.
        for (size_t index = from; index < to; ++index)
            staticDictionary_.prefetch(rows[index].keyHash);
        for (size_t index = from; index < to; ++index) {
            const platform::JsonRows::Row row = rows[index];
            const bool usable = PlaneRow::isUsable(row);
            if (AircraftTable::Entry* known = staticDictionary_.find(row.key, row.keyHash)) {
                known->listedBy = run.generation;
                // A known record keeps all its values when its row is not usable.
                if (usable) known->plane->updateReport(row.values);
            } else if (usable) {
                unknown[chunk].push_back(index);
            }
        }
    });
    PlaneArray created;
    for (const auto& indexes : unknown) {
        for (const size_t index : indexes) {
            const platform::JsonRows::Row row = rows[index];
            auto plane = std::make_shared<QUILPlane>(std::string(row.key), PlaneRow(row.values));
            staticDictionary_.insert(plane, row.keyHash, run.generation);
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
    platform::log("Live data: " + std::to_string(run.planes->size()) + " aircraft in a " +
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
