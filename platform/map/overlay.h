#pragma once

#include <memory>

#include "platform/graphics/geometry.h"
#include "platform/map/geometry.h"

namespace platform {

class DrawingContext;

// Something a map draws in map space over its base map and under its annotation views, a
// flight's track say. Immutable once made: the map reads it from its tile threads.
class Overlay {
public:
    virtual ~Overlay() = default;

    // A point of the overlay, for the map's own use; not necessarily a valid location.
    virtual Coordinate coordinate() const = 0;
    // What the overlay draws lies inside this rect: the map offers it only tiles that meet it.
    virtual MapRect boundingMapRect() const = 0;
};

// Draws one overlay, a tile at a time. For each tile of the current zoom that meets the
// overlay's bounding rect, the map asks canDrawMapRect() and then has drawMapRect() draw the
// tile's map rect into the tile's own context; what it draws is cached with the tile and
// composed into every frame until the zoom changes.
//
// The two run on the map's tile threads, several at once, so a subclass reads only what does
// not change once made (the overlay, its own constant fields). The rest of the view belongs to
// the main thread. Made with std::make_shared and handed to the map by its delegate.
class OverlayView {
public:
    explicit OverlayView(std::shared_ptr<Overlay> overlay);
    virtual ~OverlayView();
    OverlayView(const OverlayView&) = delete;
    OverlayView& operator=(const OverlayView&) = delete;

    const std::shared_ptr<Overlay>& overlay() const { return overlay_; }

    // Whether the view draws anything in `mapRect` at `zoomScale` (screen points per map point).
    // By default it does.
    virtual bool canDrawMapRect(const MapRect& mapRect, double zoomScale) const;
    // Draws the overlay's part of `mapRect` into `context`. The context works in the view's own
    // coordinates (pointForMapPoint) scaled by the zoom: one unit is one map point, so a line of
    // width roadWidthAtZoomScale(zoomScale) looks as wide as a road on screen. What falls outside
    // the tile is cut off.
    virtual void drawMapRect(const MapRect& mapRect, double zoomScale,
                             DrawingContext& context) const = 0;

    // A map point in the view's own coordinates: its offset from the north-west corner of the
    // overlay's bounding rect, in map points.
    Point pointForMapPoint(MapPoint point) const {
        return {point.x - boundsOrigin_.x, point.y - boundsOrigin_.y};
    }

    // A hidden view's tiles stay cached but are not shown. Main thread.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);

private:
    friend class MapView;
    // The map showing the view, told when it is hidden or shown.
    class Observer {
    public:
        virtual void overlayViewVisibilityDidChange(OverlayView& view) = 0;

    protected:
        ~Observer() = default;
    };

    const std::shared_ptr<Overlay> overlay_;
    const MapPoint boundsOrigin_;
    bool hidden_ = false;
    Observer* observer_ = nullptr;
};

// The width, in map points, of a road drawn at `zoomScale` screen points per map point: a line
// that keeps a road's look on screen as the map zooms. On screen it is 1 point wide up to zoom
// level 6 (a continent in view), half a point wider for each level above, and 8 points wide
// from level 20 (one map point per screen point) on, the level being log2(zoomScale) + 20; 0
// for a zoom scale that is not a positive number.
double roadWidthAtZoomScale(double zoomScale);

}  // namespace platform
