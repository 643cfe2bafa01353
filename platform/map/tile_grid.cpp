/*
 * Converts between tile indices and map rects by multiplying or dividing by the tile's side, and
 * hashes tile keys field by field for unordered containers.
 */
#include "platform/map/tile_grid.h"

#include <cmath>
#include <functional>

namespace platform {
namespace {

// A view shows a few worlds across at most; rects reaching farther are no view of the map.
constexpr double kFarthestWorlds = 4.0;

// Shifting the running seed makes order count, so swapping column and row generally gives another
// hash.
void mix(size_t& seed, size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

bool isNearTheWorld(const MapRect& rect) {
    const double limit = kFarthestWorlds * kMapWorldSize;
    return std::abs(rect.minX()) <= limit && std::abs(rect.maxX()) <= limit &&
           std::abs(rect.minY()) <= limit && std::abs(rect.maxY()) <= limit;
}

}  // namespace

size_t TileKeyHash::operator()(const TileKey& key) const {
    size_t seed = std::hash<uint64_t>{}(key.layer);
    mix(seed, std::hash<double>{}(key.level));
    mix(seed, std::hash<int64_t>{}(key.column));
    mix(seed, std::hash<int64_t>{}(key.row));
    return seed;
}

MapRect TileGrid::rectOf(int64_t column, int64_t row) const {
    const double side = tileMapSize();
    return {{static_cast<double>(column) * side, static_cast<double>(row) * side}, {side, side}};
}

std::vector<TileGrid::Index> TileGrid::tilesMeeting(const MapRect& rect) const {
    std::vector<Index> tiles;
    // The comparisons are negated so that NaN is turned away along with zero and negative values.
    if (!(rect.size.width > 0.0) || !(rect.size.height > 0.0) || !isNearTheWorld(rect) ||
        !(mapPointsPerPoint > 0.0)) {
        return tiles;
    }
    const double side = tileMapSize();
    const auto first = [side](double from) {
        // Floor, not truncation: with a side of 256, -10 lies in tile -1, not 0.
        return static_cast<int64_t>(std::floor(from / side));
    };
    // A tile that is only touched at its near edge is left out: with a side of 256, an end at 512
    // gives 1, and one at 513 gives 2.
    const auto last = [side](double to) { return static_cast<int64_t>(std::ceil(to / side)) - 1; };
    for (int64_t row = first(rect.minY()); row <= last(rect.maxY()); ++row) {
        for (int64_t column = first(rect.minX()); column <= last(rect.maxX()); ++column)
            tiles.push_back({column, row});
    }
    return tiles;
}

}  // namespace platform
