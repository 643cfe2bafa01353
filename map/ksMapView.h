#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/timer.h"
#include "platform/map/map_view.h"

class QUILPlane;

// What the visible map asks of the screen that owns it.
class ksMapViewDelegate : public platform::MapViewDelegate {
public:
    // True while the user moves the map, from the region's will-change until the screen has
    // handled its did-change.
    virtual bool mapIsMoving() const = 0;
};

// The visible map of the map screen. Beside the platform map it keeps the zoom scale and level,
// takes aircraft markers off the map in small batches once they are out of sight, marks every
// removed record as off the map, clamps the visible rect near the 180th meridian and makes the
// map bounds that the live-data requests send. Main thread only.
class ksMapView final : public platform::MapView {
public:
    // Bounds are four numbers: north, south, east, west (degrees).
    using Bounds = std::vector<double>;

    ksMapView();
    ~ksMapView() override;

    void setDelegate(std::weak_ptr<ksMapViewDelegate> delegate);

    // Screen points per map point, as of the last updateZoomScale().
    float zoomScale() const { return zoomScale_; }
    void setZoomScale(float scale) { zoomScale_ = scale; }
    void updateZoomScale();
    // The whole part of log2(zoomScale) + 20 on a screen of scale 1 (of log2(zoomScale / 2) + 20,
    // plus 1, at scale 2); 0 when that is negative or not a number.
    unsigned zoomLevel() const;

    // Queues aircraft to leave the map once they are out of sight; the most recently queued
    // leave first, at most ten every 0.1 s, and none while the map moves.
    void queueAnnotationsForRemoval(const std::vector<std::shared_ptr<QUILPlane>>& planes);
    void removeAnnotationsFromQueue();
    const std::vector<std::shared_ptr<QUILPlane>>& annotationsQueuedForRemoval() const {
        return annotationsQueuedForRemoval_;
    }

    // Every removal from this map marks the aircraft records among the removed as off the map.
    void removeAnnotations(
        const std::vector<std::shared_ptr<platform::Annotation>>& annotations) override;

    // The platform's visible rect, with its origin moved to x = 0 when its north-west corner lies
    // at longitude 179 or more.
    platform::MapRect visibleMapRect() const override;

    // The map rect under a rect of this view's own points, corner by corner, unnormalised.
    platform::MapRect mapRectForRect(const platform::Rect& rect) const;

    // The visible region's edges, widened by one degree when `withMargin`, neither wrapped nor
    // clamped.
    Bounds getCurrentMapBounds(bool withMargin) const {
        return boundsOfRegion(region(), withMargin);
    }
    // The edges of `region`: its centre plus or minus half its spans, widened by one degree when
    // `withMargin`, neither wrapped nor clamped.
    static Bounds boundsOfRegion(const platform::CoordinateRegion& region, bool withMargin);

private:
    float zoomScale_ = 0;
    std::vector<std::shared_ptr<QUILPlane>> annotationsQueuedForRemoval_;
    std::shared_ptr<platform::Timer> annotationsRemovalTimer_;
    std::weak_ptr<ksMapViewDelegate> delegate_;
};
