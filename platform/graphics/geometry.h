#pragma once

// Screen geometry in points: the coordinates of views, drawing and touches. The y axis points
// down, as on the phone's screen.

namespace platform {

struct Point {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0.0;
    double height = 0.0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double width, double height)
        : origin{x, y}, size{width, height} {}

    double minX() const { return origin.x; }
    double midX() const { return origin.x + size.width / 2.0; }
    double maxX() const { return origin.x + size.width; }
    double minY() const { return origin.y; }
    double midY() const { return origin.y + size.height / 2.0; }
    double maxY() const { return origin.y + size.height; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    Point center() const { return {midX(), midY()}; }

    // No area: a zero or negative width or height.
    bool isEmpty() const { return size.width <= 0.0 || size.height <= 0.0; }

    // Half-open: the left and top edges belong to the rect, the right and bottom edges do not.
    bool contains(Point point) const;
    // True when the two share some area.
    bool intersects(const Rect& other) const;
    // The shared area; an empty rect at the origin when there is none.
    Rect intersection(const Rect& other) const;

    Rect offsetBy(double dx, double dy) const;
    // Moves every edge inward by dx (left and right) and dy (top and bottom).
    Rect insetBy(double dx, double dy) const;

    bool operator==(const Rect&) const = default;
};

}  // namespace platform
