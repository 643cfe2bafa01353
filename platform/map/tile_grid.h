#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/map/geometry.h"

namespace platform {

// Which tile: of which layer (the base map of one type, or one overlay), at which zoom (map
// points per screen point), and where in that zoom's grid.
struct TileKey {
    uint64_t layer = 0;
    double level = 0.0;
    int64_t column = 0;
    int64_t row = 0;
    bool operator==(const TileKey&) const = default;
};

struct TileKeyHash {
    size_t operator()(const TileKey& key) const;
};

// The square tiles that cover map space at one zoom, kTilePoints screen points a side: tile
// (column, row) spans the map rect from (column, row) times the tile's map size, counted from
// the world's north-west corner and on past its edges. The grid is the zoom's own, so the tiles
// of one zoom are drawn at their pixels exactly, and every other zoom has other tiles. Plain
// values.
struct TileGrid {
    static constexpr double kTilePoints = 256.0;

    double mapPointsPerPoint = 1.0;

    double tileMapSize() const { return kTilePoints * mapPointsPerPoint; }
    MapRect rectOf(int64_t column, int64_t row) const;

    struct Index {
        int64_t column = 0;
        int64_t row = 0;
        bool operator==(const Index&) const = default;
    };
    // The tiles sharing some area with `rect`, row by row from the north-west; none for a rect
    // without area, and none for one too far off the world to be a view of it.
    std::vector<Index> tilesMeeting(const MapRect& rect) const;
};

}  // namespace platform
