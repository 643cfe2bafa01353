/*
 * Works out where aircraft go on the backing map and which of them the main thread has to place.
 * The near area, the setting and the clock values are captured once, and building an update then
 * tests every aircraft record against that one capture. A single pass fills both the replacement's
 * list and the nearby list, so a near record has the same position in both.
 */
#include "map/backing_map_update.h"

#include "map/ksMapView.h"
#include "map/map_feed_geometry.h"
#include "platform/foundation/clock.h"
#include "settings/ksSettingsManager.h"
#include "traffic/QUILPlane.h"
#include "traffic/ksTimeManager.h"

NearAreaPositions NearAreaPositions::of(const ksMapView& map) {
    NearAreaPositions positions;
    positions.nearArea_ = nearArea(map);
    positions.deadReckoned_ = ksSettingsManager::sharedInstance().MoveShips() == 1;
    positions.now_ = platform::clock().now();
    positions.serverClockOffset_ = ksTimeManager::sharedInstance().getTime();
    return positions;
}

// Tests the record's own map point, not the dead-reckoned position that positionFor may give it.
bool NearAreaPositions::isNear(const QUILPlane& plane) const {
    return nearArea_.contains(plane.mapPoint());
}

platform::Coordinate NearAreaPositions::positionFor(const QUILPlane& plane) const {
    return deadReckoned_ ? plane.estimateCoord(now_, serverClockOffset_) : plane.actualCoord();
}

namespace {

std::vector<platform::AnnotationIndex::Placed> placedMembers(
    const platform::AnnotationList& members, const NearAreaPositions& positions,
    std::vector<BackingMapUpdate::Placed>& nearby) {
    std::vector<platform::AnnotationIndex::Placed> placed;
    placed.reserve(members.size());
    for (const auto& annotation : members) {
        auto plane = std::dynamic_pointer_cast<QUILPlane>(annotation);
        // The backing map holds aircraft records only.
        if (!plane) continue;
        if (!positions.isNear(*plane)) {
            placed.push_back({annotation, plane->mapPoint()});
            continue;
        }
        const platform::Coordinate to = positions.positionFor(*plane);
        placed.push_back({annotation, platform::mapPointForCoordinate(to)});
        nearby.emplace_back(std::move(plane), to);
    }
    return placed;
}

}  // namespace

// Making the replacement writes into nearby, so nearby has to stay declared before it: members are
// constructed in declaration order.
BackingMapUpdate::BackingMapUpdate(std::shared_ptr<const platform::AnnotationList> base,
                                   const platform::AnnotationList& members,
                                   const NearAreaPositions& positions)
    : replacement(std::move(base), placedMembers(members, positions, nearby)) {}
