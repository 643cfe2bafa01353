/*
 * Stores a valid, changed position before notifying, so observers already read the new one.
 */
#include "platform/map/user_location.h"

#include <string>

#include "platform/foundation/log.h"

namespace platform {

void UserLocation::setCoordinate(Coordinate coordinate) {
    if (!coordinate.isValid()) {
        log("Map view: ignoring an invalid user location " + std::to_string(coordinate.latitude) +
            ", " + std::to_string(coordinate.longitude));
        return;
    }
    // Without hasLocation_, a first position equal to the default coordinate would go unannounced.
    if (hasLocation_ && coordinate == coordinate_) return;
    coordinate_ = coordinate;
    hasLocation_ = true;
    notifyCoordinateDidChange();
}

}  // namespace platform
