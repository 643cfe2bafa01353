/*
 * Rectangle arithmetic that returns new values and leaves its operands unchanged.
 */
#include "platform/graphics/geometry.h"

#include <algorithm>

namespace platform {

bool Rect::contains(Point point) const {
    return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

bool Rect::intersects(const Rect& other) const {
    return !intersection(other).isEmpty();
}

Rect Rect::intersection(const Rect& other) const {
    const double left = std::max(minX(), other.minX());
    const double top = std::max(minY(), other.minY());
    const double right = std::min(maxX(), other.maxX());
    const double bottom = std::min(maxY(), other.maxY());
    // Rects that only touch share nothing: spans 0 to 10 and 10 to 20 give left 10 and right 10.
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

Rect Rect::offsetBy(double dx, double dy) const {
    return {origin.x + dx, origin.y + dy, size.width, size.height};
}

Rect Rect::insetBy(double dx, double dy) const {
    // Too large an inset goes negative: width 10 with dx 6 becomes -2, which isEmpty() reports as
    // empty.
    return {origin.x + dx, origin.y + dy, size.width - 2.0 * dx, size.height - 2.0 * dy};
}

}  // namespace platform
