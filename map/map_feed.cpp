// Feeding and culling the visible map: the feed timer moves aircraft from the backing map onto
// the visible map a few at a time, spread over a grid of the view and never on top of a marker
// already shown; far out over crowded areas the cull thins overlapping markers out again.

#include <unordered_map>

#include "map/mapViewController.h"
#include "map/map_feed_geometry.h"
#include "map/map_feed_limits.h"
#include "settings/ksSettingsManager.h"
#include "traffic/QUILPlane.h"

using platform::Annotation;
using platform::MapRect;

namespace {

using Annotations = mapViewController::Annotations;

QUILPlane* asPlane(const std::shared_ptr<Annotation>& annotation) {
    return dynamic_cast<QUILPlane*>(annotation.get());
}

// Hands an aircraft to the visible map, at its dead-reckoned position when the aircraft are
// moved.
void take(QUILPlane& plane, Annotations& list) {
    if (ksSettingsManager::sharedInstance().MoveShips() == 1) {
        plane.updateLocation(plane.estimateCoord());
    }
    list.push_back(plane.shared_from_this());
    plane.setAddedAsAnnotation(true);
}

// The cells of the feed grid over `rect`, the top row first and each row from the west.
std::vector<MapRect> gridCells(const MapRect& rect) {
    const platform::MapSize cell{rect.size.width / kFeedGridSide, rect.size.height / kFeedGridSide};
    std::vector<MapRect> cells;
    for (int row = 0; row < kFeedGridSide; ++row) {
        for (int column = 0; column < kFeedGridSide; ++column) {
            cells.push_back(
                {{rect.origin.x + column * cell.width, rect.origin.y + row * cell.height}, cell});
        }
    }
    return cells;
}

}  // namespace

const MapFeedLimits& mapViewController::feedLimits() const {
    return MapFeedLimits::forDevice(slowDevice());
}

void mapViewController::addAdditionalAnnotations() {
    if (mapIsMoving_ || !mapView_) return;
    const MapFeedLimits& limits = feedLimits();
    const MapRect visible = mapView_->visibleMapRect();
    Annotations list;
    // Counted, not listed: only when everything in view fits are the aircraft in view needed.
    if (mapView_->countAnnotationsInMapRect(visible) < limits.maximum) {
        if (backingMapView_->countAnnotationsInMapRect(visible) <= limits.maximum) {
            // Everything in view fits: no grid, no overlap test, no batch limit.
            for (Annotation* annotation : backingMapView_->annotationPointersInMapRect(visible)) {
                auto* plane = dynamic_cast<QUILPlane*>(annotation);
                if (plane && !plane->addedAsAnnotation()) take(*plane, list);
            }
        } else {
            for (const MapRect& cell : gridCells(visible))
                feedCell(cell, limits, list);
        }
    }
    // Aircraft chosen in this step are not tested against each other: they arrive together.
    mapView_->addAnnotations(list);
}

void mapViewController::feedCell(const MapRect& cell, const MapFeedLimits& limits,
                                 Annotations& list) {
    size_t shown = mapView_->countAnnotationsInMapRect(cell);
    if (shown > limits.perCellMaximum) return;
    // The cell's aircraft are looked at until its batch is chosen, and taken only then: taking
    // one can move it on the backing map. Nothing chosen changes whether another qualifies, as
    // the overlap test sees the visible map as it was before this step.
    std::vector<QUILPlane*> chosen;
    backingMapView_->visitAnnotationsInMapRect(cell, [&](Annotation& annotation) {
        auto* plane = dynamic_cast<QUILPlane*>(&annotation);
        if (plane && !plane->addedAsAnnotation() && !overlapsShownMarker(*plane)) {
            chosen.push_back(plane);
            ++shown;
        }
        // A cell holding exactly the per-cell maximum can still take its first candidate.
        return chosen.size() < limits.perCellBatch && shown < limits.perCellMaximum;
    });
    for (QUILPlane* plane : chosen)
        take(*plane, list);
}

Annotations mapViewController::annotationsOverAnnotation(const QUILPlane& plane) const {
    if (!mapView_) return {};
    return mapView_->annotationsInMapRect(overlapBox(*mapView_, plane.mapPoint()));
}

bool mapViewController::overlapsShownMarker(const QUILPlane& plane) const {
    return mapView_ &&
           mapView_->countAnnotationsInMapRect(overlapBox(*mapView_, plane.mapPoint())) > 0;
}

void mapViewController::cullPlanesInMapRect(const MapRect& rect) {
    if (!mapView_ || mapView_->zoomLevel() > kCullMaxZoomLevel) return;
    if (backingMapView_->countAnnotationsInMapRect(rect) <= feedLimits().maximum) return;
    // Each examined aircraft dooms the aircraft in its box and is itself spared, until one
    // examined later has it in its box: of a group that overlaps, the one examined last stays.
    std::unordered_map<const Annotation*, std::shared_ptr<Annotation>> doomed;
    for (const auto& annotation : mapView_->annotationsInMapRect(rect)) {
        auto* plane = asPlane(annotation);
        if (!plane) continue;
        for (auto& over : annotationsOverAnnotation(*plane)) {
            if (asPlane(over)) doomed.emplace(over.get(), std::move(over));
        }
        doomed.erase(annotation.get());
    }
    if (selectedPlane_) doomed.erase(selectedPlane_.get());
    Annotations culled;
    culled.reserve(doomed.size());
    for (auto& [key, annotation] : doomed)
        culled.push_back(std::move(annotation));
    mapView_->removeAnnotations(culled);
}
