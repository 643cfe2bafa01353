/*
 * Gives tests an annotation whose position they set, telling its followers of each move.
 */
#pragma once

#include "platform/map/annotation.h"

namespace kxtest {

// An annotation that a test moves about.
class Pin final : public platform::Annotation {
public:
    explicit Pin(platform::Coordinate coordinate = {}) : coordinate_(coordinate) {}

    platform::Coordinate coordinate() const override { return coordinate_; }
    void moveTo(platform::Coordinate coordinate) {
        // Stored before notifying, so that whoever is told reads the new place.
        coordinate_ = coordinate;
        notifyCoordinateDidChange();
    }

private:
    platform::Coordinate coordinate_;
};

}  // namespace kxtest
