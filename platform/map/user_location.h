#pragma once

#include "platform/map/annotation.h"

namespace platform {

// The user's position as a map view shows it: one per map view, with no position until the
// location service gives one. The map view puts it on the map (among its annotations) while it
// shows the user's location and has a position. Main thread only.
class UserLocation final : public Annotation {
public:
    Coordinate coordinate() const override { return coordinate_; }
    bool hasLocation() const { return hasLocation_; }

    // Moves the position there and tells the observers; an invalid coordinate is logged and
    // ignored, and the position it already has changes nothing.
    void setCoordinate(Coordinate coordinate);

private:
    Coordinate coordinate_;
    bool hasLocation_ = false;
};

}  // namespace platform
