#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/map/map_view.h"

class QUILPlane;
class ksMapView;

// Where a data update or a region change puts the aircraft near the view: their dead-reckoned
// positions while the "move ships" setting is 1, else their last known ones. Taken on the main
// thread (the clock, the clock offset, the setting and the near area as they stand then) and
// used on any thread.
class NearAreaPositions {
public:
    // None: nothing is near.
    NearAreaPositions() = default;
    static NearAreaPositions of(const ksMapView& map);

    bool isNear(const QUILPlane& plane) const;
    platform::Coordinate positionFor(const QUILPlane& plane) const;

private:
    platform::MapRect nearArea_ = platform::MapRect::null();
    bool deadReckoned_ = false;
    double now_ = 0;
    double serverClockOffset_ = 0;
};

// The backing map's next whole set of aircraft, worked out on the background queue so that the
// main thread only hands it over: every record at the map point of its threaded position, those
// near the view at the point of the position NearAreaPositions gives them, and, for the main
// thread to place, the records near the view with their new positions.
struct BackingMapUpdate {
    using Placed = std::pair<std::shared_ptr<QUILPlane>, platform::Coordinate>;

    // `members`: the records the set is to hold (the backing map holds aircraft records only,
    // and anything else leaves it); `base`: the backing map's list it replaces.
    BackingMapUpdate(std::shared_ptr<const platform::AnnotationList> base,
                     const platform::AnnotationList& members, const NearAreaPositions& positions);

    std::vector<Placed> nearby;  // filled as the replacement is made
    platform::AnnotationReplacement replacement;
};
