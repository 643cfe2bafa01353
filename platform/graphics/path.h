#pragma once

#include <optional>
#include <vector>

#include "platform/graphics/geometry.h"

namespace platform {

// A shape made of straight lines and circular arcs, built once and filled, stroked or clipped to
// as often as needed. Angles are in radians from the positive x axis; with the y axis pointing
// down, growing angles turn clockwise on screen.
class Path {
public:
    struct Element {
        enum class Kind { move, line, arc, close };
        Kind kind;
        Point point;  // move, line: the point; arc: the centre
        double radius = 0.0;
        double startAngle = 0.0;
        double endAngle = 0.0;
        bool clockwise = true;  // arc: the direction on screen
    };

    void moveTo(Point point);
    void lineTo(Point point);
    // The arc of `radius` that touches the line from the current point to `corner` and the line
    // from `corner` to `end`, after a line to where it starts (the phone's "arc to point"). With
    // no current point it starts at `corner`; with no turn or no radius it is a line to `corner`.
    void addArcToPoint(Point corner, Point end, double radius);
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void addRect(const Rect& rect);
    void closeSubpath();

    // A rectangle with corners rounded to `radius` (at most half the shorter side).
    static Path roundedRect(const Rect& rect, double radius);

    bool isEmpty() const { return elements_.empty(); }
    std::optional<Point> currentPoint() const { return current_; }
    const std::vector<Element>& elements() const { return elements_; }

private:
    std::vector<Element> elements_;
    std::optional<Point> current_;
    Point subpathStart_;
};

}  // namespace platform
