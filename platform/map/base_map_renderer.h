#pragma once

#include "platform/map/base_map_viewport.h"

namespace platform {

class DrawingContext;

// The kinds of base map, numbered as the map type setting stores them.
enum class MapType : int { standard = 0, satellite = 1, hybrid = 2 };

// Draws the ground of a map (sea and land, the picture of the earth, the lines drawn over them)
// for one map rect at one zoom: what a map view's base-map tiles show. The map view hands each
// tile to draw() on its tile threads, several tiles at once, each with a context of its own, so
// an implementation must be safe to call from any thread at any time and keep nothing between
// calls that changes what it draws.
class BaseMapRenderer {
public:
    virtual ~BaseMapRenderer() = default;

    // Draws the part of the map in viewport.visibleRect over the whole of the viewport's view,
    // from (0, 0) to its size in points, into a context that maps those points to the tile's
    // pixels at viewport.scale. The rect is taken as given: it may reach past the 180th meridian
    // (the world repeats east and west) and past the world's north and south edges. A viewport
    // that is not drawable draws nothing; nothing is drawn outside the view, and the context's
    // state is as it was afterwards.
    virtual void draw(DrawingContext& context, const BaseMapViewport& viewport,
                      MapType type) const = 0;
};

}  // namespace platform
