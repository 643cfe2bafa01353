#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <unordered_map>

#include "platform/graphics/image.h"
#include "platform/map/tile_grid.h"

namespace platform {

// Rendered tiles, at most `capacity` of them: adding one more puts out the tile used least
// recently. Looking a tile up counts as using it. Main thread only, like the map that owns it.
class TileCache {
public:
    // A tile's picture; nullopt for a tile that shows nothing.
    using Picture = std::optional<Image>;

    explicit TileCache(size_t capacity);

    // The tile's picture, now the most recently used; nullptr when the tile is not held.
    const Picture* find(const TileKey& key);
    // Holds the tile (replacing what was held under its key) as the most recently used.
    void insert(const TileKey& key, Picture picture);
    // Drops every tile the predicate holds for.
    void removeIf(const std::function<bool(const TileKey&)>& drop);

    size_t size() const { return index_.size(); }
    size_t capacity() const { return capacity_; }
    // The pixel memory of the tiles held.
    size_t bytes() const { return bytes_; }

private:
    struct Entry {
        TileKey key;
        Picture picture;
    };
    using Entries = std::list<Entry>;  // most recently used first

    void erase(Entries::iterator entry);

    size_t capacity_;
    size_t bytes_ = 0;
    Entries entries_;
    std::unordered_map<TileKey, Entries::iterator, TileKeyHash> index_;
};

}  // namespace platform
