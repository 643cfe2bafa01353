#include "platform/map/base_map_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

// Bilinear weights are in 256ths.
constexpr double kWeightUnit = 256.0;

// Where a sample falls between two raster pixels: the nearer-to-origin one, the other, and the
// weight of the other.
struct Tap {
    int first;
    int second;
    uint32_t weight;
};

// The tap at raster position `position`, in pixels from the raster's edge to a pixel centre
// (0.5 is the middle of the first pixel). Across the world it wraps; down it stops at the edges.
Tap tapAt(double position, int count, bool wraps) {
    const double start = std::floor(position - 0.5);
    const auto weight = static_cast<uint32_t>(std::lround((position - 0.5 - start) * kWeightUnit));
    auto index = static_cast<long>(start);
    if (wraps) {
        const long first = ((index % count) + count) % count;
        return {static_cast<int>(first), static_cast<int>((first + 1) % count), weight};
    }
    if (index < 0) return {0, 0, 0};
    if (index >= count - 1) return {count - 1, count - 1, 0};
    return {static_cast<int>(index), static_cast<int>(index + 1), weight};
}

// `from` moved `weight` 256ths of the way towards `to`, all four 8-bit channels at once.
uint32_t blend(uint32_t from, uint32_t to, uint32_t weight) {
    const uint32_t keep = 256u - weight;
    const uint32_t redBlue = ((from & 0xff00ffu) * keep + (to & 0xff00ffu) * weight) >> 8;
    const uint32_t alphaGreen = ((from >> 8) & 0xff00ffu) * keep + ((to >> 8) & 0xff00ffu) * weight;
    return (redBlue & 0xff00ffu) | (alphaGreen & 0xff00ff00u);
}

}  // namespace

WorldRaster::WorldRaster(Image world) : world_(std::move(world)) {}

Image WorldRaster::reprojected(const BaseMapViewport& viewport) const {
    const int width = viewport.pixelWidth();
    const int height = viewport.pixelHeight();
    const int rasterWidth = world_.pixelWidth();
    const int rasterHeight = world_.pixelHeight();
    const std::vector<uint32_t>& raster = world_.pixels();

    // Longitude is linear in map x, so every row samples the same columns.
    std::vector<Tap> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        const double mapX = viewport.mapPoint({(x + 0.5) / viewport.scale, 0.0}).x;
        columns[static_cast<size_t>(x)] =
            tapAt(mapX / kMapWorldSize * rasterWidth, rasterWidth, true);
    }

    std::vector<uint32_t> pixels =
        reprojections_->take(static_cast<size_t>(width) * static_cast<size_t>(height));
    auto out = pixels.begin();
    for (int y = 0; y < height; ++y) {
        const MapPoint mapPoint = viewport.mapPoint({0.0, (y + 0.5) / viewport.scale});
        const double latitude = coordinateForMapPoint(mapPoint).latitude;
        const Tap row = tapAt((90.0 - latitude) / 180.0 * rasterHeight, rasterHeight, false);
        const auto rowStride = static_cast<size_t>(rasterWidth);
        const uint32_t* upper = raster.data() + static_cast<size_t>(row.first) * rowStride;
        const uint32_t* lower = raster.data() + static_cast<size_t>(row.second) * rowStride;
        for (const Tap& column : columns) {
            const uint32_t above = blend(upper[column.first], upper[column.second], column.weight);
            const uint32_t below = blend(lower[column.first], lower[column.second], column.weight);
            *out++ = blend(above, below, row.weight);
        }
    }
    return Image::sharing(width, height, viewport.scale, reprojections_->lend(std::move(pixels)));
}

}  // namespace platform
