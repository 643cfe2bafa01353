#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/json_rows.h"
#include "platform/foundation/json_value.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/timer.h"
#include "traffic/QUILPlane.h"
#include "traffic/aircraft_table.h"

// The live traffic picture: the aircraft table (one QUILPlane per aircraft address), the requests
// that keep it current, and the parse that folds each reply into it.
//
// Threads: the requests, the timers, the parse's hand-out and the flags belong to the main thread.
// The aircraft table and the removal list belong to the serial queue "com.quillane.serialqueue":
// the parse changes them only there and every lookup waits on it. The end of each parse runs on
// the global queue, which posts the change notifications.
class ksLiveDataManager {
public:
    using Bounds = std::vector<double>;  // north, south, east, west in degrees
    using PlaneArray = std::vector<std::shared_ptr<QUILPlane>>;

    static ksLiveDataManager& sharedInstance();

    ksLiveDataManager();
    // Waits for parses still running; the shared instance is never destroyed.
    ~ksLiveDataManager();
    ksLiveDataManager(const ksLiveDataManager&) = delete;
    ksLiveDataManager& operator=(const ksLiveDataManager&) = delete;

    // --- Requests and timers (main thread) ---

    // Replaces both timers (120 s poll, 20 s bounded refresh) and asks for every aircraft now.
    void startTimer();
    void stopTimer();
    // Asks for every aircraft, or for the stored bounds while no load has completed.
    void updateLiveDataFromServer();
    // The fast start: until the first load completes, asks for the aircraft inside `bounds` and
    // takes that reply as a full one. Bounds that cannot be sent (none, fewer than four, or not
    // finite numbers) complete the first load instead, so that the global query takes over.
    void updateLiveDataFromServerWithBounds(std::optional<Bounds> bounds);
    // The bounded refresh: asks for the aircraft inside the stored bounds, adding and updating.
    void updateLiveDataFromServerWithCurrentBounds();
    // The poll tick.
    void updateLiveDataFromServerWithTimer();

    const std::optional<Bounds>& mainBoundsArray() const { return mainBoundsArray_; }
    void setMainBoundsArray(std::optional<Bounds> bounds) { mainBoundsArray_ = std::move(bounds); }

    const std::shared_ptr<platform::Timer>& pollTimer() const { return pollTimer_; }
    const std::shared_ptr<platform::Timer>& deltaTimer() const { return deltaTimer_; }
    const std::shared_ptr<platform::OperationQueue>& sharedQueue() const { return sharedQueue_; }
    // The queue that guards the aircraft table.
    const std::shared_ptr<platform::DispatchQueue>& serialQueue() const { return serialQueue_; }

    // --- Parse (main thread) ---

    // The "planes" member of the latest successful reply, its rows as the reply reader gives
    // them (no object when it had none).
    const platform::JsonRows& mainDictionary() const { return *mainDictionary_; }
    void setMainDictionary(platform::JsonRows planes);
    // The same from the member's value.
    void setMainDictionary(const platform::Json& planes);

    // Folds mainDictionary() into the aircraft table. `partial` keeps aircraft that the reply does
    // not list; `isGlobal` marks the reply as one for every aircraft.
    void parseLiveData(bool partial, bool isGlobal);

    bool firstLoadComplete() const { return firstLoadComplete_; }
    bool hasGotGlobalData() const { return hasGotGlobalData_; }
    // Device time at the start of the latest non-empty parse.
    std::optional<double> timeStamp() const { return timeStamp_; }

    // A launch URL named this flight: the end of the next non-empty parse tells whether the table
    // holds it. A later call before then replaces the number.
    void processLaunchWithFlightNo(std::string flightNo);

    // --- Lookups (any thread but the serial queue; each waits for the work queued before it) ---

    PlaneArray getPlaneArray() const;
    std::shared_ptr<QUILPlane> getPlaneObject(std::string_view adsHex) const;
    // The first record in a snapshot whose flight number is the launch URL's flight.
    std::shared_ptr<QUILPlane> getFlightnoObject() const;
    // Whether any record's flight number is exactly this text; never for an empty text.
    bool flightNoExists(std::string_view flightNo) const;
    // The records that the latest removal step took out of the table.
    PlaneArray getRemoveArray() const;

private:
    struct ParseRun;

    // Parse steps, on the serial queue.
    void applyRows(const ParseRun& run, size_t batch);
    void removeUnlisted(const ParseRun& run);
    // The end of a parse, on the global queue.
    void completeParse(const ParseRun& run);
    std::optional<std::string> takePendingLaunch();

    enum class Query { global, bounded };
    void sendQuery(Query query, const Bounds* bounds, bool partial, bool isGlobal);
    void startDeltaTimer();

    const std::shared_ptr<platform::DispatchQueue> serialQueue_;
    const std::shared_ptr<platform::OperationQueue> sharedQueue_;
    std::shared_ptr<platform::Timer> pollTimer_;
    std::shared_ptr<platform::Timer> deltaTimer_;

    // Main thread.
    bool alreadyLoading_ = false;
    bool firstLoadComplete_ = false;
    bool hasGotGlobalData_ = false;
    std::optional<double> timeStamp_;
    std::optional<Bounds> mainBoundsArray_;
    std::shared_ptr<const platform::JsonRows> mainDictionary_;
    uint64_t parsesStarted_ = 0;

    // Set on the main thread, taken by the end of a parse on the global queue.
    mutable std::mutex launchMutex_;
    bool processLaunch_ = false;
    std::string flightnoAPNS_;

    // Serial queue only.
    AircraftTable staticDictionary_;
    PlaneArray removeArray_;

    // Parses whose end has not run yet.
    platform::DispatchGroup parsesInFlight_;
};
