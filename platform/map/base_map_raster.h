#pragma once

#include "platform/graphics/image.h"
#include "platform/map/base_map_viewport.h"

namespace platform {

// A picture of the whole world in plate carrée (columns evenly spaced in longitude from -180 to
// 180 degrees, rows evenly spaced in latitude from 90 down to -90), reprojected on demand onto
// the Mercator map. Immutable, so any number of threads may draw from one.
class WorldRaster {
public:
    explicit WorldRaster(Image world);

    // The part of the world the viewport shows, one pixel per pixel of the view, sampled
    // bilinearly. Longitudes wrap, so copies of the world east and west of this one are filled;
    // rows north or south of the raster repeat its edge.
    Image reprojected(const BaseMapViewport& viewport) const;

private:
    Image world_;
};

}  // namespace platform
