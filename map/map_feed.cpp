// Feeding and culling the visible map: the feed timer moves aircraft from the backing map onto
// the visible map a few at a time, spread over a grid of the view and never on top of a marker
// already shown; far out over crowded areas the cull thins overlapping markers out again.

#include <unordered_map>

#include "settings/ksSettingsManager.h"
#include "map/mapViewController.h"
#include "map/map_feed_geometry.h"
#include "map/map_feed_limits.h"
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
void take(const std::shared_ptr<Annotation>& annotation, QUILPlane& plane, Annotations& list) {
    if (ksSettingsManager::sharedInstance().MoveShips() == 1) {
        plane.updateLocation(plane.estimateCoord());
    }
    list.push_back(annotation);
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
    if (mapView_->annotationsInMapRect(visible).size() < limits.maximum) {
        const Annotations inView = backingMapView_->annotationsInMapRect(visible);
        if (inView.size() <= limits.maximum) {
            // Everything in view fits: no grid, no overlap test, no batch limit.
            for (const auto& annotation : inView) {
                auto* plane = asPlane(annotation);
                if (plane && !plane->addedAsAnnotation()) take(annotation, *plane, list);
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
    size_t shown = mapView_->annotationsInMapRect(cell).size();
    if (shown > limits.perCellMaximum) return;
    size_t added = 0;
    for (const auto& annotation : backingMapView_->annotationsInMapRect(cell)) {
        auto* plane = asPlane(annotation);
        if (plane && !plane->addedAsAnnotation() && annotationsOverAnnotation(*plane).empty()) {
            take(annotation, *plane, list);
            ++added;
            ++shown;
        }
        // A cell holding exactly the per-cell maximum can still take its first candidate.
        if (added >= limits.perCellBatch || shown >= limits.perCellMaximum) break;
    }
}

Annotations mapViewController::annotationsOverAnnotation(const QUILPlane& plane) const {
    if (!mapView_) return {};
    return mapView_->annotationsInMapRect(overlapBox(*mapView_, plane.mapPoint()));
}

void mapViewController::cullPlanesInMapRect(const MapRect& rect) {
    if (!mapView_ || mapView_->zoomLevel() > kCullMaxZoomLevel) return;
    if (backingMapView_->annotationsInMapRect(rect).size() <= feedLimits().maximum) return;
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
