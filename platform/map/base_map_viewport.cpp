#include "platform/map/base_map_viewport.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// A map view shows the world once or twice across at most, and scrolls a little way past the
// 180th meridian; rects wider or farther out are not views of the map and would only multiply
// the work.
constexpr double kMaxWorlds = 4.0;
// The largest surface side Cairo draws on, in pixels.
constexpr double kMaxPixels = 32767.0;

bool isPositive(double value) {
    return std::isfinite(value) && value > 0.0;
}

bool isNearTheWorld(double coordinate) {
    return std::isfinite(coordinate) && std::abs(coordinate) <= kMaxWorlds * kMapWorldSize;
}

bool fitsASurface(double points, double scale) {
    return isPositive(points) && points * scale <= kMaxPixels;
}

int pixelsFor(double points, double scale) {
    return std::max(1, static_cast<int>(std::ceil(points * scale)));
}

}  // namespace

bool BaseMapViewport::isDrawable() const {
    return isNearTheWorld(visibleRect.minX()) && isNearTheWorld(visibleRect.minY()) &&
           isPositive(visibleRect.size.width) && isPositive(visibleRect.size.height) &&
           visibleRect.size.width <= kMaxWorlds * kMapWorldSize && isPositive(scale) &&
           fitsASurface(size.width, scale) && fitsASurface(size.height, scale);
}

std::vector<double> BaseMapViewport::worldOffsets() const {
    return worldOffsetsMeeting(visibleRect);
}

int BaseMapViewport::pixelWidth() const {
    return pixelsFor(size.width, scale);
}
int BaseMapViewport::pixelHeight() const {
    return pixelsFor(size.height, scale);
}

}  // namespace platform
