#include "platform/map/coastline_set.h"

#include <cmath>

#include "platform/graphics/path.h"
#include "platform/map/coastline_clip.h"

namespace platform {
namespace {

// How far, in points, outlines reach past the view's edges: more than a shoreline's width, so
// the edges that clipping adds along the sides stay out of sight.
constexpr double kClipMargin = 4.0;

// Whether the edge from `a` to `b` is one the data adds rather than a shore: a cut along the
// 180th meridian, or the way down to, along and up from the south pole that closes Antarctica.
bool isCutEdge(Coordinate a, Coordinate b) {
    const bool alongTheDateLine = std::abs(a.longitude) == 180.0 && a.longitude == b.longitude;
    const bool atTheSouthPole = a.latitude <= -90.0 || b.latitude <= -90.0;
    return alongTheDateLine || atTheSouthPole;
}

// The ring without the closing point that repeats its first.
std::vector<Coordinate> openRing(const ShapefileRing& ring) {
    std::vector<Coordinate> open = ring;
    if (open.size() > 1 && open.front() == open.back()) open.pop_back();
    return open;
}

// The runs of shore along a ring (given without its closing point): every edge but the cut ones,
// around the ring and back to its start.
std::vector<std::vector<Coordinate>> shoresOf(const std::vector<Coordinate>& ring) {
    const size_t count = ring.size();
    auto next = [&](size_t index) { return (index + 1) % count; };
    // Start just after a cut, if there is one, so that no run is split at the ring's start.
    size_t start = 0;
    for (size_t index = 0; index < count; ++index) {
        if (isCutEdge(ring[index], ring[next(index)])) {
            start = next(index);
            break;
        }
    }
    std::vector<std::vector<Coordinate>> shores;
    std::vector<Coordinate> shore{ring[start]};
    for (size_t step = 0, index = start; step < count; ++step, index = next(index)) {
        const Coordinate& to = ring[next(index)];
        if (isCutEdge(ring[index], to)) {
            if (shore.size() > 1) shores.push_back(std::move(shore));
            shore = {to};
        } else {
            shore.push_back(to);
        }
    }
    if (shore.size() > 1) shores.push_back(std::move(shore));
    return shores;
}

// The boxes touch or overlap; unlike Rect::intersects this counts a box of no width or height
// (a north-south or east-west run of shore).
bool overlaps(const Rect& box, const Rect& area) {
    return box.minX() <= area.maxX() && box.maxX() >= area.minX() && box.minY() <= area.maxY() &&
           box.maxY() >= area.minY();
}

bool isWithin(const Rect& box, const Rect& area) {
    return box.minX() >= area.minX() && box.maxX() <= area.maxX() && box.minY() >= area.minY() &&
           box.maxY() <= area.maxY();
}

// `points`: the outline in view points, less every point but the last that lies within
// `tolerance` of the point kept before it (nearer than that adds nothing visible).
template <typename ToView>
void simplify(const std::vector<MapPoint>& outline, ToView toView, double tolerance,
              std::vector<Point>& points) {
    points.clear();
    for (size_t index = 0; index < outline.size(); ++index) {
        const Point point = toView(outline[index]);
        if (points.empty() || index + 1 == outline.size() ||
            std::abs(point.x - points.back().x) >= tolerance ||
            std::abs(point.y - points.back().y) >= tolerance) {
            points.push_back(point);
        }
    }
}

// Polygons of fewer than three points (smaller than a pixel, or clipped away) have no area.
void addPolygon(Path& path, const std::vector<Point>& points) {
    if (points.size() < 3) return;
    path.moveTo(points.front());
    for (size_t index = 1; index < points.size(); ++index) {
        path.lineTo(points[index]);
    }
    path.closeSubpath();
}

void addPolyline(Path& path, const std::vector<Point>& points) {
    if (points.size() < 2) return;
    path.moveTo(points.front());
    for (size_t index = 1; index < points.size(); ++index) {
        path.lineTo(points[index]);
    }
}

}  // namespace

CoastlineSet::CoastlineSet(const std::vector<ShapefileRing>& rings) {
    for (const ShapefileRing& ring : rings) {
        const std::vector<Coordinate> open = openRing(ring);
        if (open.size() < 3) continue;  // no area to fill
        polygons_.push_back(outlineOf(open));
        for (const auto& shore : shoresOf(open)) {
            shorelines_.push_back(outlineOf(shore));
        }
    }
}

CoastlineSet::Outline CoastlineSet::outlineOf(const std::vector<Coordinate>& coordinates) {
    Outline outline;
    outline.bounds = MapRect::null();
    for (const Coordinate& coordinate : coordinates) {
        const MapPoint point = mapPointForCoordinate(coordinate);
        outline.points.push_back(point);
        outline.bounds = outline.bounds.unionWith(MapRect{point, {0.0, 0.0}});
    }
    return outline;
}

void CoastlineSet::addLand(Path& path, const BaseMapViewport& viewport) const {
    // Filled edges are antialiased: half a pixel shows.
    addOutlines(path, viewport, polygons_, 0.5 * viewport.pixelSize(), true);
}

void CoastlineSet::addShorelines(Path& path, const BaseMapViewport& viewport) const {
    // A line a pixel wide shows no finer detail than a pixel, and fewer points stroke faster.
    addOutlines(path, viewport, shorelines_, viewport.pixelSize(), false);
}

void CoastlineSet::addOutlines(Path& path, const BaseMapViewport& viewport,
                               const std::vector<Outline>& outlines, double tolerance,
                               bool closed) const {
    const Rect area = Rect{{0.0, 0.0}, viewport.size}.insetBy(-kClipMargin, -kClipMargin);
    std::vector<Point> points;
    for (const double offset : viewport.worldOffsets()) {
        auto toView = [&](MapPoint point) {
            return viewport.viewPoint({point.x + offset, point.y});
        };
        for (const Outline& outline : outlines) {
            const Point northWest = toView(outline.bounds.origin);
            const Point southEast = toView({outline.bounds.maxX(), outline.bounds.maxY()});
            const Rect box{northWest, {southEast.x - northWest.x, southEast.y - northWest.y}};
            if (!overlaps(box, area)) continue;

            simplify(outline.points, toView, tolerance, points);
            const bool inside = isWithin(box, area);
            if (closed) {
                addPolygon(path, inside ? points : clipPolygonToRect(points, area));
            } else if (inside) {
                addPolyline(path, points);
            } else {
                addPolylineClippedToRect(path, points, area);
            }
        }
    }
}

}  // namespace platform
