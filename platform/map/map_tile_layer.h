#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/map/map_tile_sources.h"
#include "platform/map/tile_cache.h"
#include "platform/map/tile_grid.h"
#include "platform/map/tile_render_queue.h"
#include "platform/ui/view.h"

namespace platform {

// How a map's tiles are faring, for diagnostics and benchmarks.
struct TileStatistics {
    size_t tilesHeld = 0;
    size_t capacity = 0;
    size_t bytesHeld = 0;
    uint64_t tilesRendered = 0;
};

// The layers of a map drawn in tiles, the base map first and the overlays over it in order,
// composed from a bounded cache of rendered tiles. Only the tiles of the zoom shown are kept:
// moving the map at one zoom composes the cached tiles and renders only the newly uncovered
// ones, and a new zoom drops the old one's tiles. Tiles render on the tile threads; until its
// tile is ready a base-map tile shows a plain placeholder, and an overlay's tile nothing. The
// tiles are laid straight into each frame, so the layer keeps no drawing of its own. A view of
// the map's, filling it and taking no touches. Main thread only.
class MapTileLayer final : public View {
public:
    static constexpr Color kPlaceholderColor = Color::gray(0.87);
    // Enough for the tiles of a full screen twice over, at either scale, for the base map and a
    // few overlays: some 64 MiB at scale 2, 16 MiB at scale 1.
    static constexpr size_t kDefaultCapacity = 64;

    // A layer to draw: its tiles are kept while it is listed, and shown unless hidden.
    struct Layer {
        std::shared_ptr<const TileSource> source;
        bool hidden = false;
    };
    // What the map shows: the map rect at the view's top-left corner, the zoom, the screen's
    // scale and the layers, bottom first.
    struct Scene {
        MapPoint topLeft;
        double mapPointsPerPoint = 1.0;
        double scale = 1.0;
        std::vector<Layer> layers;
    };

    explicit MapTileLayer(size_t capacity = kDefaultCapacity);
    ~MapTileLayer() override;

    // Shows the scene, when it differs from the one shown: tiles of another zoom and of layers
    // no longer listed are dropped, and their queued renders with them.
    void show(Scene scene);

    // Renders the missing tiles in view and takes them in.
    void finishPendingDrawing() override;

    TileStatistics statistics() const;

protected:
    // Works out which pictures make up the frame, asking for the tiles that are missing.
    void layoutSubviews() override;
    void composeContents(DrawingContext& context) const override;

private:
    // A tile's place in the frame, with its picture, or none for the placeholder.
    struct Piece {
        Rect frame;
        std::optional<Image> picture;
    };
    struct Placed {
        TileKey key;
        MapRect rect;  // in map points
        Rect frame;    // in the view's points, on whole pixels
    };
    // The tiles of a layer in view, placed.
    std::vector<Placed> tilesInView(const TileSource& source) const;
    void request(const Placed& tile, const std::shared_ptr<const TileSource>& source);
    // Takes in the finished tiles that are still wanted; true when any was.
    bool takeFinished();
    bool isListed(uint64_t layer) const;

    Scene scene_;
    std::vector<Piece> pieces_;  // bottom first
    TileCache cache_;
    TileRenderQueue renders_;
};

}  // namespace platform
