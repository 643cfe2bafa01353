#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/pixel_buffer_pool.h"
#include "platform/map/base_map_renderer.h"
#include "platform/map/overlay.h"
#include "platform/map/tile_cache.h"

namespace platform {

// What one layer of a map's tiles shows. render() runs on the tile threads, several at once;
// the rest is fixed when the source is made.
class TileSource {
public:
    explicit TileSource(uint64_t id) : id_(id) {}
    virtual ~TileSource() = default;
    TileSource(const TileSource&) = delete;
    TileSource& operator=(const TileSource&) = delete;

    // Tells the layer's tiles apart from every other layer's.
    uint64_t id() const { return id_; }

    // The picture of the tile over `tile`, TileGrid::kTilePoints points a side, at `scale`
    // pixels per point; nullopt when the layer shows nothing there.
    virtual TileCache::Picture render(const MapRect& tile, double scale) const = 0;
    // Whether a tile of this layer not rendered yet shows the placeholder (true for the base
    // map) or nothing (an overlay).
    virtual bool showsPlaceholder() const = 0;
    // Whether the layer may show anything in the map rect.
    virtual bool mayDrawIn(const MapRect& rect) const = 0;

protected:
    // For the canvases of render(): the buffers of tiles that are gone. Tiles are made as the map
    // pans, and drawing each on fresh pages cost about as much as the drawing itself. Tiles
    // render on several threads at once; the pool is safe to share.
    PixelBufferPool* tilePixels() const { return &tilePixels_; }

private:
    // A column of tiles, about what a pan makes at once.
    static constexpr size_t kIdleTiles = 4;

    const uint64_t id_;
    mutable PixelBufferPool tilePixels_{kIdleTiles};
};

// The base map of one type.
class BaseMapTileSource final : public TileSource {
public:
    BaseMapTileSource(uint64_t id, std::shared_ptr<const BaseMapRenderer> renderer, MapType type);

    MapType type() const { return type_; }
    const std::shared_ptr<const BaseMapRenderer>& renderer() const { return renderer_; }

    TileCache::Picture render(const MapRect& tile, double scale) const override;
    bool showsPlaceholder() const override { return true; }
    bool mayDrawIn(const MapRect&) const override { return true; }

private:
    const std::shared_ptr<const BaseMapRenderer> renderer_;
    const MapType type_;
};

// One overlay, as its view draws it. The world repeats east and west of itself, so a tile past
// the 180th meridian shows the overlay's copy there.
class OverlayTileSource final : public TileSource {
public:
    OverlayTileSource(uint64_t id, std::shared_ptr<const OverlayView> view);

    TileCache::Picture render(const MapRect& tile, double scale) const override;
    bool showsPlaceholder() const override { return false; }
    bool mayDrawIn(const MapRect& rect) const override;

private:
    const std::shared_ptr<const OverlayView> view_;
    const MapRect bounds_;
};

}  // namespace platform
