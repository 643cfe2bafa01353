#pragma once

#include <vector>

#include "platform/graphics/geometry.h"
#include "platform/map/geometry.h"

namespace platform {

// The part of the map a view shows: the visible map rect stretched over a view of `size` points,
// whose pixels are `scale` to the point. View point (0, 0) is the rect's north-west corner.
struct BaseMapViewport {
    MapRect visibleRect;
    Size size;
    double scale = 1.0;

    // A non-empty rect within a few worlds' widths of the map's own, on a non-empty view no
    // larger than a drawing surface can be, at a positive scale. Nothing else is drawn.
    bool isDrawable() const;

    // View points per map point, across and down.
    double xScale() const { return size.width / visibleRect.size.width; }
    double yScale() const { return size.height / visibleRect.size.height; }

    Point viewPoint(MapPoint point) const {
        return {(point.x - visibleRect.minX()) * xScale(),
                (point.y - visibleRect.minY()) * yScale()};
    }
    MapPoint mapPoint(Point point) const {
        return {visibleRect.minX() + point.x / xScale(), visibleRect.minY() + point.y / yScale()};
    }

    // The x offsets (whole multiples of the world's width) of the copies of the world that the
    // rect overlaps, west to east: 0 alone when it lies within the world, -kMapWorldSize too when
    // it reaches west of the 180th meridian, kMapWorldSize when it reaches east of it.
    std::vector<double> worldOffsets() const;

    // The width of a pixel, in points.
    double pixelSize() const { return 1.0 / scale; }

    int pixelWidth() const;
    int pixelHeight() const;
};

}  // namespace platform
