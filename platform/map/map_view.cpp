#include "platform/map/map_view.h"

#include <string>

#include "platform/foundation/log.h"
#include "platform/map/map_region.h"
#include "platform/map/user_location.h"
#include "platform/ui/screen.h"

namespace platform {

MapView::MapView(const Rect& frame) : View(frame), userLocation_(std::make_shared<UserLocation>()) {
    // The user location is watched from the start, so that its first position puts it on the
    // map while the view shows it.
    userLocation_->addObserver(this);
    attachGestures();
}

MapView::~MapView() {
    userLocation_->removeObserver(this);
    for (const auto& annotation : annotations_)
        annotation->removeObserver(this);
}

void MapView::setMapType(MapType type) {
    if (type == mapType_) return;
    mapType_ = type;
    setNeedsDisplay();
}

CoordinateRegion MapView::region() const {
    return coordinateRegionForMapRect(baseVisibleMapRect());
}

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
    if (!isValidRegion(region)) {
        log("Map view: ignoring an invalid region centred at " +
            std::to_string(region.center.latitude) + ", " +
            std::to_string(region.center.longitude) + " spanning " +
            std::to_string(region.span.latitudeDelta) + " by " +
            std::to_string(region.span.longitudeDelta));
        return;
    }
    moveTo(MapFraming::fitting(region, framingSize()), animated);
}

Coordinate MapView::centerCoordinate() const {
    const Coordinate center = coordinateForMapPoint(framing_.center);
    return {center.latitude, normalizedLongitude(center.longitude)};
}

void MapView::setCenterCoordinate(Coordinate coordinate, bool animated) {
    if (!isValidCenter(coordinate)) {
        log("Map view: ignoring an invalid centre " + std::to_string(coordinate.latitude) + ", " +
            std::to_string(coordinate.longitude));
        return;
    }
    MapFraming moved = framing_;
    moved.center = mapPointForCoordinate(coordinate);
    moveTo(moved, animated);
}

MapRect MapView::baseVisibleMapRect() const {
    return framing_.visibleRect(bounds().size);
}

Coordinate MapView::convertPoint(Point point) const {
    const Coordinate coordinate =
        coordinateForMapPoint(framing_.mapPoint(localPoint(point), bounds().size));
    return {coordinate.latitude, normalizedLongitude(coordinate.longitude)};
}

Point MapView::convertCoordinate(Coordinate coordinate) const {
    const Point local = framing_.viewPoint(mapPointForCoordinate(coordinate), bounds().size);
    return {local.x + bounds().minX(), local.y + bounds().minY()};
}

void MapView::layoutSubviews() {
    // The centre and the zoom stay; the view shows more or less of the map around them.
    changeFraming(framing_.normalized(framingSize()), false);
}

Size MapView::framingSize() const {
    return bounds().isEmpty() ? Screen::kSize : bounds().size;
}

Point MapView::localPoint(Point point) const {
    return {point.x - bounds().minX(), point.y - bounds().minY()};
}

void MapView::moveTo(const MapFraming& framing, bool animated) {
    const MapFraming next = framing.normalized(framingSize());
    if (next == framing_) return;
    changeFraming(next, animated);
}

void MapView::changeFraming(const MapFraming& framing, bool animated) {
    closeGestureChange();
    tellRegionWillChange(animated);
    framing_ = framing;
    setNeedsDisplay();
    tellRegionDidChange(animated);
}

void MapView::tellRegionWillChange(bool animated) {
    if (auto listener = delegate_.lock()) listener->regionWillChange(*this, animated);
}

void MapView::tellRegionDidChange(bool animated) {
    if (auto listener = delegate_.lock()) listener->regionDidChange(*this, animated);
}

}  // namespace platform
