#pragma once

#include <vector>

#include "platform/map/base_map_viewport.h"
#include "platform/map/geometry.h"
#include "platform/map/shapefile_rings.h"

namespace platform {

class Path;

// The land of the world projected once into map points, ready to be drawn at any zoom: the land
// polygons, and the shorelines along them. The shorelines leave out the edges that the data adds
// where it cuts land apart along the 180th meridian or closes Antarctica at the pole. Immutable
// once built, so any number of threads may draw from one set.
class CoastlineSet {
public:
    // `rings`: the land polygons in degrees, each closed or not.
    explicit CoastlineSet(const std::vector<ShapefileRing>& rings);

    // Adds the land the viewport shows to `path` as closed subpaths in view points, every copy
    // of the world it overlaps included, to be filled with the non-zero rule.
    void addLand(Path& path, const BaseMapViewport& viewport) const;
    // Adds the shorelines the viewport shows to `path` as open subpaths, to be stroked.
    void addShorelines(Path& path, const BaseMapViewport& viewport) const;

    size_t polygonCount() const { return polygons_.size(); }

private:
    // A run of map points and the box around it, tested before any of its points are.
    struct Outline {
        std::vector<MapPoint> points;
        MapRect bounds;
    };

    static Outline outlineOf(const std::vector<Coordinate>& coordinates);
    void addOutlines(Path& path, const BaseMapViewport& viewport,
                     const std::vector<Outline>& outlines, double tolerance, bool closed) const;

    std::vector<Outline> polygons_;
    std::vector<Outline> shorelines_;
};

}  // namespace platform
