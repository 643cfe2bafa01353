/*
 * Holds the parts of an overlay view that do not depend on what it draws, and the road width rule.
 * The bounding rect's origin is read once, at construction, and hiding or showing a view tells its
 * observer only on a real change.
 */
#include "platform/map/overlay.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr double kNarrowestRoadPoints = 1.0;
constexpr double kWidestRoadPoints = 8.0;
constexpr double kRoadPointsPerLevel = 0.5;
// The zoom level of one map point per screen point.
constexpr double kLevelOfOneMapPointPerPoint = 20.0;

}  // namespace

OverlayView::OverlayView(std::shared_ptr<Overlay> overlay)
    : overlay_(std::move(overlay)),
      boundsOrigin_(overlay_ ? overlay_->boundingMapRect().origin : MapPoint{}) {}

OverlayView::~OverlayView() = default;

bool OverlayView::canDrawMapRect(const MapRect&, double) const {
    return true;
}

void OverlayView::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (observer_) observer_->overlayViewVisibilityDidChange(*this);
}

// At a zoom scale of 1/16 the level is 16, the width on screen 8 - 0.5 * 4 = 6 points, and the
// result 6 * 16 = 96 map points.
double roadWidthAtZoomScale(double zoomScale) {
    if (!(zoomScale > 0.0) || !std::isfinite(zoomScale)) return 0.0;
    const double level = std::log2(zoomScale) + kLevelOfOneMapPointPerPoint;
    const double points =
        kWidestRoadPoints - kRoadPointsPerLevel * (kLevelOfOneMapPointPerPoint - level);
    return std::clamp(points, kNarrowestRoadPoints, kWidestRoadPoints) / zoomScale;
}

}  // namespace platform
