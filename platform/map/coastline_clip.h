#pragma once

#include <vector>

#include "platform/graphics/geometry.h"

namespace platform {

class Path;

// Outlines cut down to a rect a little larger than the view before they reach the drawing
// context: zoomed in far, a continent's points lie millions of points off screen, beyond what
// the rasteriser's fixed-point coordinates hold.

// The part of a polygon (closed, no repeated closing point) inside `rect`. A concave polygon may
// come back with edges running along the rect's sides; filled, they add nothing.
std::vector<Point> clipPolygonToRect(const std::vector<Point>& polygon, const Rect& rect);

// Adds the pieces of a polyline that lie inside `rect` to `path`, each as its own subpath.
void addPolylineClippedToRect(Path& path, const std::vector<Point>& polyline, const Rect& rect);

}  // namespace platform
