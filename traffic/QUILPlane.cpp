#include "traffic/QUILPlane.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "settings/ksSettingsManager.h"
#include "traffic/ksTimeManager.h"
#include "traffic/traffic_notifications.h"

using platform::Coordinate;
using platform::NotificationCenter;

PlaneReport PlaneRow::forDeadReckoning() const {
    return {.lat = lat().doubleValue(),
            .lon = lon().doubleValue(),
            .altitude = altitude().doubleValue(),
            .heading = heading().doubleValue(),
            .speed = speed().doubleValue(),
            .mtime = mtime().doubleValue(),
            .dataType = dataType().doubleValue()};
}

// The record is in the aircraft table, for readers on any thread, before its set-up runs on the
// main thread: it stands at its report position from the start. No map view observes it yet, so
// `coordinate` may be set here too.
QUILPlane::QUILPlane(std::string adsHex, PlaneRow report, platform::Json timestamp)
    : adsHex_(std::move(adsHex)),
      timestamp_(std::move(timestamp)),
      report_(report),
      position_(projected(report.position())),
      coordinate_(report.position()) {}

QUILPlane::~QUILPlane() {
    NotificationCenter::defaultCenter().removeObservers(this);
}

void QUILPlane::setUp() {
    const Coordinate position = report().position();
    coordinate_ = position;
    notifyCoordinateDidChange();
    setThreadedCoordinate(position);
    updateTitles();
}

QUILPlane::Position QUILPlane::projected(Coordinate coordinate) {
    return {coordinate, platform::mapPointForCoordinate(coordinate)};
}

void QUILPlane::setThreadedCoordinate(Coordinate coordinate) {
    position_.store(projected(coordinate));
}

void QUILPlane::updateThreadedCoord() {
    setThreadedCoordinate(report().position());
}

void QUILPlane::updateLocation(Coordinate location) {
    if (location.latitude == coordinate_.latitude && location.longitude == coordinate_.longitude) {
        return;
    }
    coordinate_ = location;
    notifyCoordinateDidChange();
    setThreadedCoordinate(location);
}

void QUILPlane::updateTitles() {
    const PlaneRow row = report();
    const int displayType = ksSettingsManager::sharedInstance().DisplayType();
    std::string title;
    if (displayType == 2) {
        title = row.planeReg().stringValue() + " " + row.planeFlightNo().stringValue();
    } else if (displayType == 0 || displayType == 1) {
        const platform::Json actual = row.planeActualFlightNo();
        const platform::Json& flight = actual.length() > 2 ? actual : row.planeFlightNo();
        title = row.planeReg().stringValue() + " " + flight.stringValue();
    } else {
        return;
    }
    threadedTitle_.set(std::move(title));
    // The map views learn of the change on the main thread, if the record is still around then.
    if (platform::DispatchQueue::main()->isCurrent()) {
        notifyTitlesDidChange();
    } else {
        platform::DispatchQueue::main()->async([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->notifyTitlesDidChange();
        });
    }
}

void QUILPlane::addUpdate() {
    NotificationCenter::defaultCenter().addObserver(
        kDataUpdateNotification, nullptr, NotificationCenter::Delivery::postingThread,
        [this](const platform::Notification&) { updateTitles(); }, this);
}

void QUILPlane::removeUpdate() {
    NotificationCenter::defaultCenter().removeObservers(this);
}

Coordinate QUILPlane::estimateCoord() const {
    return deadReckonedCoordinate(report().forDeadReckoning(), platform::clock().now(),
                                  ksTimeManager::sharedInstance().getTime());
}
