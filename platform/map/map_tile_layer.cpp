/*
 * Turns a scene into tile pictures and draws them. show() stores the scene and discards stale
 * tiles, layoutSubviews() looks up the visible tiles and queues a render for each miss, and
 * composeContents() draws the pieces that layout left behind. Finished renders come back through
 * takeFinished(), which fills the cache and leads to another layout. finishPendingDrawing() takes
 * the same route, but has the queue finish the missing tiles first.
 */
#include "platform/map/map_tile_layer.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/drawing_context.h"

namespace platform {

MapTileLayer::MapTileLayer(size_t capacity)
    : cache_(capacity), renders_([this] {
          // Results for a zoom or layer that is no longer shown are not taken in, and then no
          // layout is asked for.
          if (takeFinished()) setNeedsLayout();
      }) {
    setUserInteractionEnabled(false);
}

// Members go in reverse order of declaration, so the render queue is destroyed first, while the
// cache and scene its callback uses still exist.
MapTileLayer::~MapTileLayer() = default;

void MapTileLayer::show(Scene scene) {
    const bool sameZoom = scene.mapPointsPerPoint == scene_.mapPointsPerPoint;
    bool sameLayers = scene.layers.size() == scene_.layers.size();
    // The sameLayers test guards the indexing when the lists differ in length. Layers are compared
    // by position, so a mere change of order counts as a new scene.
    for (size_t i = 0; sameLayers && i < scene.layers.size(); ++i) {
        sameLayers = scene.layers[i].source == scene_.layers[i].source &&
                     scene.layers[i].hidden == scene_.layers[i].hidden;
    }
    if (sameZoom && sameLayers && scene.topLeft == scene_.topLeft && scene.scale == scene_.scale) {
        return;
    }
    // Stored before the clean-up, because the stale test reads the zoom and layers from scene_. A
    // hidden layer is still listed, so its tiles survive until it is shown again.
    scene_ = std::move(scene);
    const auto stale = [this](const TileKey& key) {
        return key.level != scene_.mapPointsPerPoint || !isListed(key.layer);
    };
    cache_.removeIf(stale);
    renders_.dropQueued(stale);
    setNeedsLayout();
}

bool MapTileLayer::isListed(uint64_t layer) const {
    return std::ranges::any_of(
        scene_.layers, [layer](const Layer& listed) { return listed.source->id() == layer; });
}

std::vector<MapTileLayer::Placed> MapTileLayer::tilesInView(const TileSource& source) const {
    const TileGrid grid{scene_.mapPointsPerPoint};
    const Size size = bounds().size;
    const MapRect visible{
        scene_.topLeft,
        {size.width * grid.mapPointsPerPoint, size.height * grid.mapPointsPerPoint}};
    // Every tile lands on whole pixels: the grid's offset from the view's corner is rounded to a
    // pixel once, and tiles are whole pixels wide.
    const auto snapped = [this](double points) {
        // At scale 2, 10.3 points become 20.6 pixels, round to 21 and come back as 10.5 points.
        return std::round(points * scene_.scale) / scene_.scale;
    };
    // The place of the grid's column 0 in the view: with the top-left x at 1000 and 4 map points
    // per point it is -250.
    const double offsetX = snapped(-scene_.topLeft.x / grid.mapPointsPerPoint);
    const double offsetY = snapped(-scene_.topLeft.y / grid.mapPointsPerPoint);
    std::vector<Placed> placed;
    for (const auto& index : grid.tilesMeeting(visible)) {
        const MapRect rect = grid.rectOf(index.column, index.row);
        if (!source.mayDrawIn(rect)) continue;
        placed.push_back({
            {source.id(), grid.mapPointsPerPoint, index.column, index.row},
            rect,
            {offsetX + static_cast<double>(index.column) * TileGrid::kTilePoints,
             offsetY + static_cast<double>(index.row) * TileGrid::kTilePoints,
             TileGrid::kTilePoints, TileGrid::kTilePoints},
        });
    }
    return placed;
}

void MapTileLayer::request(const Placed& tile, const std::shared_ptr<const TileSource>& source) {
    // The job holds its own reference to the source and copies of the rect and scale, so it reads
    // nothing of this main-thread view while it runs.
    renders_.request(tile.key, [source, rect = tile.rect, scale = scene_.scale] {
        return source->render(rect, scale);
    });
}

void MapTileLayer::layoutSubviews() {
    pieces_.clear();
    for (const auto& layer : scene_.layers) {
        if (layer.hidden) continue;
        for (const auto& tile : tilesInView(*layer.source)) {
            // A null pointer means the tile is not cached and has to be requested. A cached
            // nullopt means it was rendered and came out empty, so it is neither drawn nor
            // requested again.
            const TileCache::Picture* picture = cache_.find(tile.key);
            if (!picture) {
                request(tile, layer.source);
                if (layer.source->showsPlaceholder()) pieces_.push_back({tile.frame, std::nullopt});
            } else if (*picture) {
                // The piece keeps its own Image, not a pointer into the cache, so it stays valid
                // if the entry is dropped before drawing.
                pieces_.push_back({tile.frame, **picture});
            }
        }
    }
}

void MapTileLayer::composeContents(DrawingContext& context) const {
    for (const auto& piece : pieces_) {
        if (piece.picture) {
            context.drawImage(*piece.picture, piece.frame);
        } else {
            context.setFillColor(kPlaceholderColor);
            context.fillRect(piece.frame);
        }
    }
}

void MapTileLayer::finishPendingDrawing() {
    std::vector<TileKey> missing;
    for (const auto& layer : scene_.layers) {
        if (layer.hidden) continue;
        for (const auto& tile : tilesInView(*layer.source)) {
            if (cache_.find(tile.key)) continue;
            request(tile, layer.source);
            missing.push_back(tile.key);
        }
    }
    if (missing.empty()) return;
    // All the missing tiles are requested before this, so that the queue has the whole batch to
    // work on.
    renders_.finish(missing);
    if (takeFinished()) setNeedsLayout();
}

bool MapTileLayer::takeFinished() {
    bool taken = false;
    for (auto& [key, picture] : renders_.takeFinished()) {
        // show() drops only queued renders. One already running when the scene changed still
        // arrives here, and must not enter the cache under a zoom or layer that has gone.
        if (key.level != scene_.mapPointsPerPoint || !isListed(key.layer)) continue;
        cache_.insert(key, std::move(picture));
        taken = true;
    }
    return taken;
}

TileStatistics MapTileLayer::statistics() const {
    return {cache_.size(), cache_.capacity(), cache_.bytes(), renders_.rendered()};
}

}  // namespace platform
