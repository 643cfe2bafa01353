/*
 * Works out which part of the map a view shows, as plain arithmetic on a centre and a zoom. A
 * region becomes a framing in fitting(), drags and pinches turn one framing into the next, and
 * mapPoint() and viewPoint() carry points between view and map. Nothing here is stored: each
 * method returns a new value. panned() leaves its result outside the limits if the drag went
 * there, so its caller must pass it through normalized().
 */
#include "platform/map/map_view_framing.h"

#include <algorithm>
#include <cmath>

#include "platform/map/map_region.h"

namespace platform {

MapFraming MapFraming::fitting(const CoordinateRegion& region, Size viewSize) {
    const Coordinate center{
        std::clamp(region.center.latitude, -kMercatorLatitudeLimit, kMercatorLatitudeLimit),
        normalizedLongitude(region.center.longitude)};
    const MapPoint middle = mapPointForCoordinate(center);
    const double north =
        mapPointForCoordinate({center.latitude + region.span.latitudeDelta / 2.0, 0.0}).y;
    const double south =
        mapPointForCoordinate({center.latitude - region.span.latitudeDelta / 2.0, 0.0}).y;
    // Mercator stretches latitudes towards the poles, so the two edges lie at unequal distances:
    // around 60 degrees north with a span of 20, the edge at 70 is farther than the one at 50.
    // Doubling the larger distance keeps both in view.
    const double neededHeight = 2.0 * std::max(middle.y - north, south - middle.y);
    const double neededWidth = region.span.longitudeDelta / 360.0 * kMapWorldSize;
    // The larger ratio wins so that both spans fit: 640 map points across 320 points need 2, 1440
    // down 480 need 3, and the zoom becomes 3.
    const double zoom = std::max(neededWidth / viewSize.width, neededHeight / viewSize.height);
    return MapFraming{middle, zoom}.normalized(viewSize);
}

MapFraming MapFraming::normalized(Size viewSize) const {
    const double farthest = kMapWorldSize / viewSize.width;
    return {{wrappedMapX(center.x), std::clamp(center.y, 0.0, kMapWorldSize)},
            std::clamp(mapPointsPerPoint, kClosestMapPointsPerPoint, farthest)};
}

MapFraming MapFraming::panned(Point translation) const {
    return {{center.x - translation.x * mapPointsPerPoint,
             center.y - translation.y * mapPointsPerPoint},
            mapPointsPerPoint};
}

MapFraming MapFraming::zoomed(double factor, Point anchor, Size viewSize) const {
    // Written as a negation so that a NaN factor is turned away too.
    if (!(factor > 0.0) || !std::isfinite(factor)) return *this;
    const MapPoint held = mapPoint(anchor, viewSize);
    // The zoom is limited before the centre is worked out: at 2 map points per point, a factor of
    // 4 gives 0.5, which is held at 1, and the anchor's offset must use that 1.
    MapFraming result = MapFraming{center, mapPointsPerPoint / factor}.normalized(viewSize);
    result.center = {held.x - (anchor.x - viewSize.width / 2.0) * result.mapPointsPerPoint,
                     held.y - (anchor.y - viewSize.height / 2.0) * result.mapPointsPerPoint};
    return result.normalized(viewSize);
}

MapRect MapFraming::visibleRect(Size viewSize) const {
    const MapSize size{viewSize.width * mapPointsPerPoint, viewSize.height * mapPointsPerPoint};
    return {{center.x - size.width / 2.0, center.y - size.height / 2.0}, size};
}

MapPoint MapFraming::mapPoint(Point viewPoint, Size viewSize) const {
    return {center.x + (viewPoint.x - viewSize.width / 2.0) * mapPointsPerPoint,
            center.y + (viewPoint.y - viewSize.height / 2.0) * mapPointsPerPoint};
}

Point MapFraming::viewPoint(MapPoint point, Size viewSize) const {
    double dx = point.x - center.x;
    // Takes off whole worlds, leaving at most half a world either way: 0.9 of a world east becomes
    // 0.1 west.
    dx -= kMapWorldSize * std::round(dx / kMapWorldSize);
    return {viewSize.width / 2.0 + dx / mapPointsPerPoint,
            viewSize.height / 2.0 + (point.y - center.y) / mapPointsPerPoint};
}

}  // namespace platform
