#include "platform/map/coastline_clip.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/graphics/path.h"

namespace platform {
namespace {

// One side of the rect as a half-plane: the points whose x (or y) is at least (for the far
// sides, at most) `limit`.
struct Side {
    bool alongX;
    bool keepsGreater;
    double limit;

    double coordinate(Point point) const { return alongX ? point.x : point.y; }
    bool keeps(Point point) const {
        return keepsGreater ? coordinate(point) >= limit : coordinate(point) <= limit;
    }
    // Where the segment from `a` to `b`, which crosses the side, meets it.
    Point crossing(Point a, Point b) const {
        const double t = (limit - coordinate(a)) / (coordinate(b) - coordinate(a));
        const Point point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        return alongX ? Point{limit, point.y} : Point{point.x, limit};
    }
};

// Sutherland-Hodgman: one pass per side.
std::vector<Point> clipToSide(const std::vector<Point>& polygon, const Side& side) {
    std::vector<Point> kept;
    if (polygon.empty()) return kept;
    Point previous = polygon.back();
    for (const Point& point : polygon) {
        const bool previousKept = side.keeps(previous);
        if (side.keeps(point)) {
            if (!previousKept) kept.push_back(side.crossing(previous, point));
            kept.push_back(point);
        } else if (previousKept) {
            kept.push_back(side.crossing(previous, point));
        }
        previous = point;
    }
    return kept;
}

// Liang-Barsky: the part of the segment from `a` to `b` inside `rect`, if any.
std::optional<std::pair<Point, Point>> clipSegment(Point a, Point b, const Rect& rect) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    double enter = 0.0;
    double leave = 1.0;
    // For each side: the rate at which the segment heads out through it, and its room inside.
    const std::pair<double, double> sides[] = {
        {-dx, a.x - rect.minX()},
        {dx, rect.maxX() - a.x},
        {-dy, a.y - rect.minY()},
        {dy, rect.maxY() - a.y},
    };
    for (const auto& [outward, room] : sides) {
        if (outward == 0.0) {
            if (room < 0.0) return std::nullopt;  // parallel to this side and outside it
            continue;
        }
        const double t = room / outward;
        if (outward < 0.0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
        if (enter > leave) return std::nullopt;
    }
    return std::pair{Point{a.x + dx * enter, a.y + dy * enter},
                     Point{a.x + dx * leave, a.y + dy * leave}};
}

}  // namespace

std::vector<Point> clipPolygonToRect(const std::vector<Point>& polygon, const Rect& rect) {
    std::vector<Point> clipped = polygon;
    for (const Side& side : {Side{true, true, rect.minX()}, Side{true, false, rect.maxX()},
                             Side{false, true, rect.minY()}, Side{false, false, rect.maxY()}}) {
        clipped = clipToSide(clipped, side);
    }
    return clipped;
}

void addPolylineClippedToRect(Path& path, const std::vector<Point>& polyline, const Rect& rect) {
    bool continuing = false;  // the last piece added ends where the next segment starts
    for (size_t index = 1; index < polyline.size(); ++index) {
        const Point a = polyline[index - 1];
        const Point b = polyline[index];
        const auto piece = clipSegment(a, b, rect);
        if (!piece) {
            continuing = false;
            continue;
        }
        if (!continuing) path.moveTo(piece->first);
        path.lineTo(piece->second);
        continuing = piece->second == b;
    }
}

}  // namespace platform
