/*
 * Renders single map tiles into images, the base map through its renderer and an overlay through
 * its view, on canvases that draw their memory from the source's pool. An overlay is looked for in
 * three neighbouring copies of the world. mayDrawIn() and render() use the same shifts and bounds,
 * so a tile ruled out by the first would also come out empty from the second.
 */
#include "platform/map/map_tile_sources.h"

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image_canvas.h"
#include "platform/map/tile_grid.h"

namespace platform {
namespace {

constexpr Size kTileSize{TileGrid::kTilePoints, TileGrid::kTilePoints};

MapRect shiftedByWorlds(const MapRect& rect, double worlds) {
    return {{rect.minX() + worlds * kMapWorldSize, rect.minY()}, rect.size};
}

}  // namespace

BaseMapTileSource::BaseMapTileSource(uint64_t id, std::shared_ptr<const BaseMapRenderer> renderer,
                                     MapType type)
    : TileSource(id), renderer_(std::move(renderer)), type_(type) {}

TileCache::Picture BaseMapTileSource::render(const MapRect& tile, double scale) const {
    ImageCanvas canvas(kTileSize, scale, tilePixels());
    renderer_->draw(canvas.context(), {tile, kTileSize, scale}, type_);
    return canvas.takeImage();
}

// The bounds are read from view_, which is declared earlier and so already set; the parameter has
// been moved from by then. The view must not be null.
OverlayTileSource::OverlayTileSource(uint64_t id, std::shared_ptr<const OverlayView> view)
    : TileSource(id), view_(std::move(view)), bounds_(view_->overlay()->boundingMapRect()) {}

bool OverlayTileSource::mayDrawIn(const MapRect& rect) const {
    for (const double worlds : {-1.0, 0.0, 1.0}) {
        if (shiftedByWorlds(rect, worlds).intersects(bounds_)) return true;
    }
    return false;
}

TileCache::Picture OverlayTileSource::render(const MapRect& tile, double scale) const {
    // Points per map point: a tile covering four times kTilePoints gives 0.25.
    const double zoomScale = TileGrid::kTilePoints / tile.size.width;
    ImageCanvas canvas(kTileSize, scale, tilePixels());
    auto& context = canvas.context();
    // The tile as it lies in this world and in the worlds beside it.
    for (const double worlds : {-1.0, 0.0, 1.0}) {
        const MapRect rect = shiftedByWorlds(tile, worlds);
        if (!rect.intersects(bounds_) || !view_->canDrawMapRect(rect, zoomScale)) continue;
        // Saved and restored for each copy, or the transforms of one world would carry over into
        // the next.
        context.save();
        context.scale(zoomScale, zoomScale);
        // The view's coordinates count from its bounds' origin; the tile's from its own corner.
        const Point corner = view_->pointForMapPoint(rect.origin);
        context.translate(-corner.x, -corner.y);
        view_->drawMapRect(rect, zoomScale, context);
        context.restore();
    }
    // Nothing was drawn, so the answer is an empty picture, which the tile layer caches like any
    // other.
    if (!canvas.hasDrawn()) return std::nullopt;
    return canvas.takeImage();
}

}  // namespace platform
