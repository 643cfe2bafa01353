#pragma once

#include <cstddef>
#include <vector>

#include "platform/foundation/json_value.h"
#include "platform/map/overlay.h"

// A flight's track as a map overlay: the track's points projected to map points, in order, and
// a copy of their heights as the server sent them. Fixed once made, so that the renderer may
// read it from the map's tile threads.
class QUILOverlayLine final : public platform::Overlay {
public:
    QUILOverlayLine(const std::vector<platform::Coordinate>& points,
                    std::vector<platform::Json> heights);

    const std::vector<platform::MapPoint>& points() const { return points_; }
    size_t pointCount() const { return points_.size(); }
    const std::vector<platform::Json>& heightArray() const { return heightArray_; }
    size_t heightCount() const { return heightArray_.size(); }

    // The first point's coordinate; for a track without points, the invalid coordinate.
    platform::Coordinate coordinate() const override;
    // The whole world, so that the map offers every tile it draws to the renderer.
    platform::MapRect boundingMapRect() const override { return platform::MapRect::world(); }

private:
    const std::vector<platform::MapPoint> points_;
    const std::vector<platform::Json> heightArray_;
};
