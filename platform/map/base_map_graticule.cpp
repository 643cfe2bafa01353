#include "platform/map/base_map_graticule.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/color.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"

namespace platform {
namespace {

constexpr double kWidestStep = 10.0;
// About this many meridians or fewer cross a zoomed-in view.
constexpr double kMeridiansAcross = 8.0;
// Below this the step stops shrinking (about ten centimetres on the ground).
constexpr double kFinestStep = 1e-6;

double longitudeForMapX(double x) {
    return x / kMapWorldSize * 360.0 - 180.0;
}
double mapXForLongitude(double longitude) {
    return (longitude + 180.0) / 360.0 * kMapWorldSize;
}

// The centre of the pixel that `points` falls in, in points.
double pixelCentre(double points, double scale) {
    return (std::floor(points * scale) + 0.5) / scale;
}

// Calls `line` with every multiple of `step` from `low` to `high`.
template <typename Line>
void forEachMultiple(double low, double high, double step, Line line) {
    const auto first = static_cast<long long>(std::ceil(low / step));
    const auto last = static_cast<long long>(std::floor(high / step));
    for (long long multiple = first; multiple <= last; ++multiple) {
        line(static_cast<double>(multiple) * step);
    }
}

}  // namespace

double graticuleStep(double longitudeSpan) {
    const double wanted = std::max(longitudeSpan / kMeridiansAcross, kFinestStep);
    if (wanted >= kWidestStep) return kWidestStep;
    const double decade = std::pow(10.0, std::floor(std::log10(wanted)));
    for (const double multiple : {1.0, 2.0, 5.0}) {
        if (multiple * decade >= wanted) return multiple * decade;
    }
    return 10.0 * decade;
}

void drawGraticule(DrawingContext& context, const BaseMapViewport& viewport, Color color) {
    const MapRect& rect = viewport.visibleRect;
    const double width = viewport.size.width;
    const double height = viewport.size.height;
    const double step = graticuleStep(rect.size.width / kMapWorldSize * 360.0);
    Path path;

    // Meridians run from the world's northern edge to its southern one, or the view's if nearer.
    // Longitude is not wrapped, so they carry on into the copies of the world east and west.
    const double top = std::max(viewport.viewPoint({0.0, 0.0}).y, 0.0);
    const double bottom = std::min(viewport.viewPoint({0.0, kMapWorldSize}).y, height);
    forEachMultiple(longitudeForMapX(rect.minX()), longitudeForMapX(rect.maxX()), step,
                    [&](double longitude) {
                        const double x = viewport.viewPoint({mapXForLongitude(longitude), 0.0}).x;
                        if (x < 0.0 || x >= width) return;
                        const double centre = pixelCentre(x, viewport.scale);
                        path.moveTo({centre, top});
                        path.lineTo({centre, bottom});
                    });

    const double north =
        std::min(coordinateForMapPoint(rect.origin).latitude, kMercatorLatitudeLimit);
    const double south = std::max(coordinateForMapPoint({rect.minX(), rect.maxY()}).latitude,
                                  -kMercatorLatitudeLimit);
    forEachMultiple(south, north, step, [&](double latitude) {
        const double y = viewport.viewPoint(mapPointForCoordinate({latitude, 0.0})).y;
        if (y < 0.0 || y >= height) return;
        const double centre = pixelCentre(y, viewport.scale);
        path.moveTo({0.0, centre});
        path.lineTo({width, centre});
    });

    context.setStrokeColor(color);
    context.setLineWidth(viewport.pixelSize());
    context.strokePath(path);
}

}  // namespace platform
