/*
 * Keeps the visible map's scale, takes queued aircraft markers off it and turns view rects and
 * regions into map rects and degree bounds. A repeating timer, started on construction, drains the
 * removal queue from its back. Its batches go through the removeAnnotations override, which clears
 * each aircraft record's on-map flag before the platform removes it. The zoom level is worked out
 * from the stored scale, so it follows the map only once that scale is refreshed.
 */
#include "map/ksMapView.h"

#include <cmath>
#include <limits>

#include "platform/ui/screen.h"
#include "traffic/QUILPlane.h"

using platform::MapRect;

namespace {

constexpr double kRemovalInterval = 0.1;
constexpr size_t kRemovalBatch = 10;
constexpr double kDateLineLongitude = 179.0;
constexpr double kBoundsMargin = 1.0;

// A double to an unsigned 32-bit integer, truncated toward zero. Negative, NaN and values
// beyond the range give 0 rather than the undefined conversion.
unsigned toUnsigned(double value) {
    // Written as a negated comparison so that NaN, which fails every comparison, is caught here
    // too.
    if (!(value >= 0.0) || value >= static_cast<double>(std::numeric_limits<unsigned>::max())) {
        return 0;
    }
    return static_cast<unsigned>(value);
}

}  // namespace

ksMapView::ksMapView() {
    annotationsRemovalTimer_ = platform::Timer::scheduled(
        kRemovalInterval, true, [this](platform::Timer&) { removeAnnotationsFromQueue(); });
    updateZoomScale();
}

// The timer's callback holds a bare this, so the timer is stopped before the object goes.
ksMapView::~ksMapView() {
    annotationsRemovalTimer_->invalidate();
}

// The typed copy lets the queue's drain ask mapIsMoving. The base gets its copy first, since the
// move empties the argument.
void ksMapView::setDelegate(std::weak_ptr<ksMapViewDelegate> delegate) {
    MapView::setDelegate(delegate);
    delegate_ = std::move(delegate);
}

void ksMapView::updateZoomScale() {
    zoomScale_ = static_cast<float>(bounds().size.width / visibleMapRect().size.width);
}

// A stored scale of 0.25 on a screen of scale 2 gives q = 0.125, whose log2 is -3; -3 + 20 = 17,
// plus 1 makes level 18.
unsigned ksMapView::zoomLevel() const {
    const auto scale = static_cast<float>(platform::Screen::scale());
    const float q = zoomScale_ / scale;
    const double level = std::log(static_cast<double>(q)) / 0.6931471805599453;
    const unsigned whole = toUnsigned(level + 20.0);
    return toUnsigned(static_cast<double>(whole) + (static_cast<double>(scale) - 1.0));
}

void ksMapView::queueAnnotationsForRemoval(const std::vector<std::shared_ptr<QUILPlane>>& planes) {
    annotationsQueuedForRemoval_.insert(annotationsQueuedForRemoval_.end(), planes.begin(),
                                        planes.end());
}

void ksMapView::removeAnnotationsFromQueue() {
    if (annotationsQueuedForRemoval_.empty()) return;
    if (const auto delegate = delegate_.lock(); delegate && delegate->mapIsMoving()) return;
    const MapRect visible = visibleMapRect();
    std::vector<std::shared_ptr<platform::Annotation>> batch;
    // Records skipped because they are in sight do not count toward the batch, so one run may take
    // more than ten off the queue.
    while (batch.size() < kRemovalBatch && !annotationsQueuedForRemoval_.empty()) {
        auto plane = std::move(annotationsQueuedForRemoval_.back());
        annotationsQueuedForRemoval_.pop_back();
        // One still in sight when its turn comes stays on the map.
        if (!visible.contains(plane->mapPoint())) batch.push_back(std::move(plane));
    }
    removeAnnotations(batch);
}

void ksMapView::removeAnnotations(
    const std::vector<std::shared_ptr<platform::Annotation>>& annotations) {
    for (const auto& annotation : annotations) {
        if (auto* plane = dynamic_cast<QUILPlane*>(annotation.get())) {
            plane->setAddedAsAnnotation(false);
        }
    }
    MapView::removeAnnotations(annotations);
}

MapRect ksMapView::visibleMapRect() const {
    MapRect rect = baseVisibleMapRect();
    if (platform::coordinateForMapPoint(rect.origin).longitude >= kDateLineLongitude) {
        rect.origin.x = 0.0;
    }
    return rect;
}

MapRect ksMapView::mapRectForRect(const platform::Rect& rect) const {
    const auto a = platform::mapPointForCoordinate(convertPoint({rect.minX(), rect.minY()}));
    const auto b = platform::mapPointForCoordinate(convertPoint({rect.maxX(), rect.maxY()}));
    return {a, {b.x - a.x, b.y - a.y}};
}

// With the margin, a centre longitude of 179 and a span of 4 give east 182 and west 176.
ksMapView::Bounds ksMapView::boundsOfRegion(const platform::CoordinateRegion& region,
                                            bool withMargin) {
    const double m = withMargin ? kBoundsMargin : 0.0;
    const double halfLat = region.span.latitudeDelta / 2;
    const double halfLon = region.span.longitudeDelta / 2;
    return {region.center.latitude + halfLat + m, region.center.latitude - halfLat - m,
            region.center.longitude + halfLon + m, region.center.longitude - halfLon - m};
}
