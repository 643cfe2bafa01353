/*
 * Keeps one aircraft's report, marker position and title in step between the thread that parses
 * replies and the main thread that moves markers. A new report goes in through updateReport, which
 * also publishes the reported position for other threads; the marker stays until updateLocation,
 * updateLocationUnseen or setUp moves it. Readers copy the report under the lock and work on the
 * copy, so titles and dead reckoning are computed with the lock free. Title changes reach the map
 * views on the main queue, whichever thread made them.
 */
#include "traffic/QUILPlane.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "settings/ksSettingsManager.h"
#include "traffic/ksTimeManager.h"
#include "traffic/traffic_notifications.h"

using platform::Coordinate;
using platform::NotificationCenter;

// Both numbers come from one read starting at kLat, which relies on kLon being the next field.
platform::Coordinate PlaneRow::positionOf(const platform::JsonRowView& values) {
    platform::Json latLon[2];
    values.valuesFrom(kLat, latLon);
    return {latLon[0].doubleValue(), latLon[1].doubleValue()};
}

PlaneReport PlaneRow::forDeadReckoning() const {
    // From the latitude to the data type, in one pass over the row.
    platform::Json values[kDataType - kLat + 1];
    values_.view().valuesFrom(kLat, values);
    // Fields are offset by kLat: kMtime is 9 and kLat is 4, so the time is values[5]. The squawk
    // is read along with the rest but not used.
    const auto at = [&](Field field) { return values[field - kLat].doubleValue(); };
    return {.lat = at(kLat),
            .lon = at(kLon),
            .altitude = at(kAltitude),
            .heading = at(kHeading),
            .speed = at(kSpeed),
            .mtime = at(kMtime),
            .dataType = at(kDataType)};
}

// The record is in the aircraft table, for readers on any thread, before its set-up runs on the
// main thread: it stands at its report position from the start. No map view observes it yet, so
// `coordinate` may be set here too.
QUILPlane::QUILPlane(std::string adsHex, PlaneRow report, platform::Json timestamp)
    : adsHex_(std::move(adsHex)),
      report_(std::move(report)),
      threadedCoordinate_(report_.position()),
      timestamp_(timestamp.isNull() ? nullptr
                                    : std::make_unique<const platform::Json>(std::move(timestamp))),
      coordinate_(report_.position()) {}

// The observer added by addUpdate holds a bare pointer to this record, so its registration has to
// end here.
QUILPlane::~QUILPlane() {
    NotificationCenter::defaultCenter().removeObservers(this);
}

// Notifies even if the marker already stands at the report position, where updateLocation would
// return without telling the map views.
void QUILPlane::setUp() {
    const Coordinate position = report().position();
    coordinate_ = position;
    notifyCoordinateDidChange();
    threadedCoordinate_.store(position);
    updateTitles();
}

PlaneRow QUILPlane::report() const {
    std::lock_guard lock(lock_);
    return report_;
}

void QUILPlane::setReport(PlaneRow report) {
    std::lock_guard lock(lock_);
    // The swap leaves the old report in the parameter, which is destroyed after the lock is
    // released.
    std::swap(report_, report);
}

void QUILPlane::updateThreadedCoord() {
    threadedCoordinate_.store(report().position());
}

void QUILPlane::updateReport(const platform::JsonRowView& values) {
    // Read from the row directly, so the lock is taken once and held just for the assignment. The
    // position is published after the report, as a separate step.
    const Coordinate position = PlaneRow::positionOf(values);
    {
        std::lock_guard lock(lock_);
        report_.values_ = values;
    }
    threadedCoordinate_.store(position);
}

void QUILPlane::prefetchForUpdate() const {
    constexpr std::size_t kCacheLine = 64;
    // The range runs from adsHex_ to the end of threadedCoordinate_, so it depends on the order in
    // which the members are declared. The second argument of the prefetch, 1, announces a write.
    const auto* from = reinterpret_cast<const char*>(&adsHex_);
    const auto* to = reinterpret_cast<const char*>(&threadedCoordinate_ + 1);
    for (const char* line = from; line < to; line += kCacheLine)
        __builtin_prefetch(line, 1);
}

std::string QUILPlane::title() const {
    std::lock_guard lock(lock_);
    return title_;
}

// A NaN coordinate equals nothing, itself included, so such a location counts as a move each time.
bool QUILPlane::standsAt(Coordinate location) const {
    return location.latitude == coordinate_.latitude && location.longitude == coordinate_.longitude;
}

void QUILPlane::updateLocation(Coordinate location) {
    // This compares with the marker, not the threaded position. If a report has moved the latter
    // since, a call with the marker's own place leaves it at the report.
    if (standsAt(location)) return;
    coordinate_ = location;
    // Sent after the assignment, so an observer that reads coordinate() gets the new place.
    notifyCoordinateDidChange();
    threadedCoordinate_.store(location);
}

void QUILPlane::updateLocationUnseen(Coordinate location) {
    if (standsAt(location)) return;
    coordinate_ = location;
    threadedCoordinate_.store(location);
}

void QUILPlane::updateTitles() {
    const PlaneRow row = report();
    const int displayType = ksSettingsManager::sharedInstance().DisplayType();
    std::string title;
    if (displayType == 2) {
        title = row.planeReg().stringValue() + " " + row.planeFlightNo().stringValue();
    } else if (displayType == 0 || displayType == 1) {
        const platform::Json actual = row.planeActualFlightNo();
        // An actual number "AB" has length 2 and gives way to the plain flight number; "AB1" is
        // used.
        const platform::Json& flight = actual.length() > 2 ? actual : row.planeFlightNo();
        title = row.planeReg().stringValue() + " " + flight.stringValue();
    } else {
        return;
    }
    {
        std::lock_guard lock(lock_);
        // The lock must be free again before the notification: an observer that calls title() on
        // this thread would otherwise block on the same mutex.
        std::swap(title_, title);
    }
    // The map views learn of the change on the main thread, if the record is still around then.
    if (platform::DispatchQueue::main()->isCurrent()) {
        notifyTitlesDidChange();
    } else {
        // The weak pointer keeps a queued notification from prolonging the record's life. It is
        // empty if no shared_ptr owns the record, and then nothing is sent.
        platform::DispatchQueue::main()->async([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->notifyTitlesDidChange();
        });
    }
}

void QUILPlane::addUpdate() {
    // The final argument is the key under which removeUpdate and the destructor remove the
    // observer.
    NotificationCenter::defaultCenter().addObserver(
        kDataUpdateNotification, nullptr, NotificationCenter::Delivery::postingThread,
        [this](const platform::Notification&) { updateTitles(); }, this);
}

void QUILPlane::removeUpdate() {
    NotificationCenter::defaultCenter().removeObservers(this);
}

Coordinate QUILPlane::estimateCoord() const {
    return estimateCoord(platform::clock().now(), ksTimeManager::sharedInstance().getTime());
}

Coordinate QUILPlane::estimateCoord(double now, double serverClockOffset) const {
    return deadReckonedCoordinate(report().forDeadReckoning(), now, serverClockOffset);
}
