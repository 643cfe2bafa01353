/*
 * Records shapes as a list of moves, lines, arcs and closes, working out tangent points and arc
 * ends as they are added. The current point links the calls: lines and arcs continue from it, and
 * without one they begin with a move, so the list never starts with anything else. The start of
 * the subpath is kept beside it for closing.
 */
#include "platform/graphics/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

struct Vector {
    double x;
    double y;
};

Vector between(Point from, Point to) {
    return {to.x - from.x, to.y - from.y};
}
double length(Vector v) {
    return std::hypot(v.x, v.y);
}
// The vector must not have length zero; addArcToPoint rules that out before calling.
Vector unit(Vector v) {
    const double l = length(v);
    return {v.x / l, v.y / l};
}
Point along(Point p, Vector v, double distance) {
    return {p.x + v.x * distance, p.y + v.y * distance};
}

}  // namespace

void Path::moveTo(Point point) {
    elements_.push_back({Element::Kind::move, point});
    current_ = point;
    subpathStart_ = point;
}

void Path::lineTo(Point point) {
    if (!current_) {
        moveTo(point);
        return;
    }
    elements_.push_back({Element::Kind::line, point});
    current_ = point;
}

void Path::addArcToPoint(Point corner, Point end, double radius) {
    // With the current point on the corner, toStart has length zero, so the test below ends in a
    // plain line.
    if (!current_) moveTo(corner);
    const Vector toStart = between(corner, *current_);
    const Vector toEnd = between(corner, end);
    // The sign tells which way the path turns, and zero means that the three points lie on one
    // line. There the angle is 0 or pi, and either the tangent distance or the bisector would need
    // a division by zero.
    const double cross = toStart.x * toEnd.y - toStart.y * toEnd.x;
    if (radius <= 0.0 || length(toStart) == 0.0 || length(toEnd) == 0.0 || cross == 0.0) {
        lineTo(corner);
        return;
    }
    const Vector u = unit(toStart);
    const Vector v = unit(toEnd);
    // The angle at the corner between the two lines; the circle touches both at the same
    // distance from the corner, and its centre lies on the bisector.
    const double angle = std::acos(std::clamp(u.x * v.x + u.y * v.y, -1.0, 1.0));
    // Going from (0, 0) round the corner (10, 0) towards (10, 10) with radius 5, the angle is pi/2
    // and the distance 5. The arc runs from (5, 0) to (10, 5) around (5, 5), from angle -pi/2 to
    // 0, and the cross product of -100 makes it clockwise.
    const double tangentDistance = radius / std::tan(angle / 2.0);
    const Point arcStart = along(corner, u, tangentDistance);
    const Point arcEnd = along(corner, v, tangentDistance);
    const Point center =
        along(corner, unit({u.x + v.x, u.y + v.y}), radius / std::sin(angle / 2.0));
    const double startAngle = std::atan2(arcStart.y - center.y, arcStart.x - center.x);
    const double endAngle = std::atan2(arcEnd.y - center.y, arcEnd.x - center.x);
    // addArc also draws a line to its start, which by then has no length beyond rounding.
    lineTo(arcStart);
    // The arc bends the way the path turns at the corner, so it is the short one.
    addArc(center, radius, startAngle, endAngle, cross < 0.0);
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    const Point start{center.x + radius * std::cos(startAngle),
                      center.y + radius * std::sin(startAngle)};
    // An arc that opens the path moves to its start, which makes that point the one a later close
    // returns to.
    if (current_) {
        lineTo(start);
    } else {
        moveTo(start);
    }
    elements_.push_back({Element::Kind::arc, center, radius, startAngle, endAngle, clockwise});
    current_ =
        Point{center.x + radius * std::cos(endAngle), center.y + radius * std::sin(endAngle)};
}

void Path::addRect(const Rect& rect) {
    moveTo(rect.origin);
    lineTo({rect.maxX(), rect.minY()});
    lineTo({rect.maxX(), rect.maxY()});
    lineTo({rect.minX(), rect.maxY()});
    closeSubpath();
}

void Path::closeSubpath() {
    if (!current_) return;
    elements_.push_back({Element::Kind::close, subpathStart_});
    // A line added after closing continues from the start of the closed subpath, without a new
    // move.
    current_ = subpathStart_;
}

Path Path::roundedRect(const Rect& rect, double radius) {
    // A 40 x 20 rectangle with radius 50 gets 10, so its short sides become half circles; a
    // negative radius gives square corners.
    radius = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2.0);
    const Rect inner = rect.insetBy(radius, radius);
    constexpr double quarter = std::numbers::pi / 2.0;
    Path path;
    // The arcs go clockwise on screen from the top-left corner, each a quarter turn around a
    // corner of the inset rectangle. No straight side is added by name: addArc joins each arc to
    // the one before, and closing draws the left side. Changing the order of the arcs would send
    // those lines across the shape.
    path.addArc({inner.minX(), inner.minY()}, radius, 2.0 * quarter, 3.0 * quarter, true);
    path.addArc({inner.maxX(), inner.minY()}, radius, -quarter, 0.0, true);
    path.addArc({inner.maxX(), inner.maxY()}, radius, 0.0, quarter, true);
    path.addArc({inner.minX(), inner.maxY()}, radius, quarter, 2.0 * quarter, true);
    path.closeSubpath();
    return path;
}

}  // namespace platform
