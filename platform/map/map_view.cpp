/*
 * Sets up and tears down the map view's layers, and moves its framing when code or a resize asks
 * for it. setRegion() and setCenterCoordinate() check their input and build a framing, moveTo()
 * normalises it and stops if nothing changed, and changeFraming() stores it between the delegate's
 * two calls. layoutSubviews() then passes the result on to the tiles, annotation views, location
 * marker and callout. The region and the point conversions are worked out from the framing and the
 * bounds on each call.
 */
#include "platform/map/map_view.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/foundation/log.h"
#include "platform/map/annotation_layer.h"
#include "platform/map/base_map.h"
#include "platform/map/map_region.h"
#include "platform/map/user_location.h"
#include "platform/ui/animator.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace platform {

// framedSize_ starts at the frame's size, so a first layout at that size is not taken for a
// resize. The default renderer is an aliasing shared_ptr without an owner: letting go of it never
// deletes the shared BaseMap.
MapView::MapView(const Rect& frame)
    : View(frame),
      framedSize_(frame.size),
      userLocation_(std::make_shared<UserLocation>()),
      tiles_(std::make_shared<MapTileLayer>()),
      annotationLayer_(std::make_shared<AnnotationLayer>(
          [this](const View& view) { return takesTouches(view); })),
      userLocationLayer_(std::make_shared<AnnotationLayer>()),
      userLocationView_(std::make_shared<UserLocationView>(userLocation_)),
      calloutLayer_(std::make_shared<AnnotationLayer>()),
      callout_(std::make_shared<CalloutView>()),
      baseMapRenderer_(
          std::shared_ptr<const BaseMapRenderer>(std::shared_ptr<void>{}, &BaseMap::shared())) {
    // Markers near the edges show in part, and no further.
    setClipsToBounds(true);
    // The order of adding is the drawing order, bottom first.
    for (const auto& layer : std::initializer_list<std::shared_ptr<View>>{
             tiles_, annotationLayer_, userLocationLayer_, calloutLayer_}) {
        layer->setFrame(bounds());
        addSubview(layer);
    }
    makeBaseMapTiles();
    // The user location is watched from the start, so that its first position puts it on the
    // map while the view shows it.
    userLocation_->addObserver(this);
    attachGestures();
}

MapView::~MapView() {
    // Taken out first, so that the glides' ends find nothing left to lay out.
    const auto glides = std::exchange(glides_, {});
    for (const auto& [annotation, glide] : glides)
        Animator::shared().stop(*glide.glide);
    // Overlay views and annotations are shared and may outlive the map, so their plain pointers
    // back to it have to be cleared here. An overlay without a drawing view has a null entry.
    for (const auto& [overlay, entry] : overlayEntries_) {
        if (entry.view) entry.view->observer_ = nullptr;
    }
    userLocation_->removeObserver(this);
    for (const auto& annotation : annotations_->list)
        annotation->removeObserver(this);
}

void MapView::setMapType(MapType type) {
    if (type == mapType_) return;
    mapType_ = type;
    makeBaseMapTiles();
}

void MapView::setBaseMapRenderer(std::shared_ptr<const BaseMapRenderer> renderer) {
    // A null renderer leaves the present one in place, so there is always one to make tiles with.
    if (!renderer || renderer == baseMapRenderer_) return;
    baseMapRenderer_ = std::move(renderer);
    makeBaseMapTiles();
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
    // Starting from a copy of the current framing keeps the zoom; only the centre is replaced.
    MapFraming moved = framing_;
    moved.center = mapPointForCoordinate(coordinate);
    moveTo(moved, animated);
}

MapRect MapView::baseVisibleMapRect() const {
    return framing_.visibleRect(bounds().size);
}

Coordinate MapView::convertPoint(Point point) const {
    // The framing counts from the bounds' corner: with bounds starting at x 10, a point at x 30 is
    // looked up at 20. convertCoordinate() adds the origin back.
    const Coordinate coordinate =
        coordinateForMapPoint(framing_.mapPoint(localPoint(point), bounds().size));
    return {coordinate.latitude, normalizedLongitude(coordinate.longitude)};
}

Point MapView::convertCoordinate(Coordinate coordinate) const {
    const Point local = framing_.viewPoint(mapPointForCoordinate(coordinate), bounds().size);
    return {local.x + bounds().minX(), local.y + bounds().minY()};
}

void MapView::layoutSubviews() {
    if (bounds().size != framedSize_) {
        // Resized: the centre and the zoom stay, and the view shows more or less of the map
        // around them.
        framedSize_ = bounds().size;
        // Calls changeFraming() directly, as moveTo() would stay silent when the normalised
        // framing comes out equal, although the visible rect has changed. framedSize_ is already
        // updated, so a layout set off by the delegate does not handle the same resize twice.
        changeFraming(framing_.normalized(framingSize()), false);
    }
    for (const auto& layer : std::initializer_list<View*>{
             tiles_.get(), annotationLayer_.get(), userLocationLayer_.get(), calloutLayer_.get()}) {
        if (layer->frame() != bounds()) layer->setFrame(bounds());
    }
    // Comes after the resize step, so that the scene is built from the new framing.
    tiles_->show(tileScene());
    if (annotationViewsNeedLayout_) {
        // Cleared before the work, so that a request made while the views are laid out, for
        // instance from a delegate call, is kept for the next pass.
        annotationViewsNeedLayout_ = false;
        layoutAnnotationViews();
    }
    placeUserLocation();
    // Placed last, because the callout stands above an annotation view that may just have moved.
    placeCallout();
}

Size MapView::framingSize() const {
    return bounds().isEmpty() ? Screen::kSize : bounds().size;
}

Point MapView::localPoint(Point point) const {
    return {point.x - bounds().minX(), point.y - bounds().minY()};
}

void MapView::moveTo(const MapFraming& framing, bool animated) {
    // Normalised before the comparison, so that a framing that differs only until it is normalised
    // counts as no change.
    const MapFraming next = framing.normalized(framingSize());
    if (next == framing_) return;
    changeFraming(next, animated);
}

void MapView::changeFraming(const MapFraming& framing, bool animated) {
    // An open drag or pinch change is ended first, which keeps the delegate's pairs from nesting.
    // The will-change call goes out while framing_ still holds the old value, so region() answers
    // the old region there and the new one in the did-change call.
    closeGestureChange();
    tellRegionWillChange(animated);
    framing_ = framing;
    setAnnotationViewsNeedLayout();
    tellRegionDidChange(animated);
}

void MapView::tellRegionWillChange(bool animated) {
    // The locked pointer keeps the delegate alive through the call; one that is already gone is
    // skipped.
    if (auto listener = delegate_.lock()) listener->regionWillChange(*this, animated);
}

void MapView::tellRegionDidChange(bool animated) {
    if (auto listener = delegate_.lock()) listener->regionDidChange(*this, animated);
}

}  // namespace platform
