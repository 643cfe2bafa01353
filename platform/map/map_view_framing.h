#pragma once

#include "platform/graphics/geometry.h"
#include "platform/map/geometry.h"

namespace platform {

// What part of the map a map view shows: the map point at the view's centre and how many map
// points one view point spans. The span is the same across and down, so the map's pixels stay
// square whatever the view's shape. Plain values; the view's size is passed in, and must not be
// empty.
struct MapFraming {
    // The closest the map zooms: one map point (some 15 cm at the equator) per view point.
    static constexpr double kClosestMapPointsPerPoint = 1.0;

    // The whole world's width across the phone's screen.
    MapPoint center{kMapWorldSize / 2.0, kMapWorldSize / 2.0};
    double mapPointsPerPoint = kMapWorldSize / 320.0;

    // The framing that shows at least `region`'s spans, centred on its centre: its latitude
    // clamped to the projection's limit, its longitude normalised. The latitude span is met
    // around the centre in map points, by the larger of the centre's distances to the region's
    // north and south edges. Spans beyond what the zoom limits allow are cut to them. `region`
    // must be valid (isValidRegion).
    static MapFraming fitting(const CoordinateRegion& region, Size viewSize);

    // This framing within the map's limits: the centre's x wrapped onto the world, its y kept
    // between the world's north and south edges, and the zoom between the closest and the whole
    // world's width across the view.
    MapFraming normalized(Size viewSize) const;

    // The map moved with a finger that moved by `translation` points.
    MapFraming panned(Point translation) const;
    // The map zoomed in by `factor` (above 1 closer, below 1 farther out) about the view point
    // `anchor`, which keeps the map point under it. A factor that is not positive changes nothing.
    MapFraming zoomed(double factor, Point anchor, Size viewSize) const;

    MapRect visibleRect(Size viewSize) const;

    // Between view points (the view's top-left corner at (0, 0)) and map points.
    MapPoint mapPoint(Point viewPoint, Size viewSize) const;
    // Where `point`, or the copy of it one or more worlds east or west that lies nearest the
    // view's centre, lands in the view: so a point just east of the 180th meridian shows beside a
    // view centred just west of it.
    Point viewPoint(MapPoint point, Size viewSize) const;

    bool operator==(const MapFraming&) const = default;
};

}  // namespace platform
