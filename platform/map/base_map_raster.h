#pragma once

#include <memory>

#include "platform/graphics/image.h"
#include "platform/graphics/pixel_buffer_pool.h"
#include "platform/map/base_map_viewport.h"

namespace platform {

// A picture of the whole world in plate carrée (columns evenly spaced in longitude from -180 to
// 180 degrees, rows evenly spaced in latitude from 90 down to -90), reprojected on demand onto
// the Mercator map. The picture never changes, so any number of threads may draw from one.
class WorldRaster {
public:
    explicit WorldRaster(Image world);

    // The part of the world the viewport shows, one pixel per pixel of the view, sampled
    // bilinearly. Longitudes wrap, so copies of the world east and west of this one are filled;
    // rows north or south of the raster repeat its edge.
    Image reprojected(const BaseMapViewport& viewport) const;

private:
    // A reprojection lives while its tile is drawn; one for each tile thread waits here, so
    // that the next is not made on fresh pages.
    static constexpr size_t kIdleReprojections = 4;

    Image world_;
    // Safe to share between threads; held apart so that the raster can move.
    std::unique_ptr<PixelBufferPool> reprojections_ =
        std::make_unique<PixelBufferPool>(kIdleReprojections);
};

}  // namespace platform
