// One tile of the base map at scale 2, drawn from the installed GSHHG data and world picture, at
// world, country and city zoom on the standard and hybrid maps. Each iteration draws the next of
// the tiles that one screen there shows, as a map view asks for them, with the data's bins
// cached after the first pass over them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/foundation/large_buffers.h"
#include "platform/map/base_map.h"
#include "platform/map/map_tile_sources.h"
#include "platform/map/tile_grid.h"

namespace {

using platform::MapType;

constexpr double kScale = 2.0;
constexpr platform::Size kScreen{320, 480};

struct Zoom {
    platform::Coordinate centre;
    double longitudeSpan;  // across the screen
};
// The whole world; the Channel from Cornwall to the Low Countries; London as the map opens on a
// position.
constexpr Zoom kWorld{{20.0, 0.0}, 360.0};
constexpr Zoom kCountry{{50.5, -1.0}, 7.0};
constexpr Zoom kCity{{51.5, -0.1}, 1.5};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_BaseMapTile(benchmark::State& state, Zoom zoom, MapType type) {
    platform::returnLargeBuffersWhenFreed();
    const auto map = std::make_shared<const platform::BaseMap>();  // nothing read yet
    const platform::BaseMapTileSource source(1, map, type);
    const platform::TileGrid grid{zoom.longitudeSpan / 360.0 * platform::kMapWorldSize /
                                  kScreen.width};
    const platform::MapPoint middle = platform::mapPointForCoordinate(zoom.centre);
    const double width = kScreen.width * grid.mapPointsPerPoint;
    const double height = kScreen.height * grid.mapPointsPerPoint;
    const auto tiles =
        grid.tilesMeeting({{middle.x - width / 2, middle.y - height / 2}, {width, height}});
    const auto draw = [&](size_t tile) {
        return source.render(grid.rectOf(tiles[tile].column, tiles[tile].row), kScale);
    };

    // The first screen, its files opened and its bins read.
    const auto start = std::chrono::steady_clock::now();
    size_t pictureBytes = 0;
    for (size_t tile = 0; tile < tiles.size(); ++tile)
        pictureBytes = draw(tile)->pixels().size() * sizeof(uint32_t);
    const double firstScreen = millisecondsSince(start);

    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(draw(next));
        next = (next + 1) % tiles.size();
    }
    constexpr double kMiB = 1024.0 * 1024.0;
    state.counters["tiles_per_screen"] = static_cast<double>(tiles.size());
    state.counters["first_screen_ms"] = firstScreen;
    state.counters["shoreline_cache_MiB"] = static_cast<double>(map->shorelineCacheBytes()) / kMiB;
    state.counters["tile_MiB"] = static_cast<double>(pictureBytes) / kMiB;
}
BENCHMARK_CAPTURE(BM_BaseMapTile, world_standard, kWorld, MapType::standard)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BaseMapTile, world_hybrid, kWorld, MapType::hybrid)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BaseMapTile, country_standard, kCountry, MapType::standard)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BaseMapTile, country_hybrid, kCountry, MapType::hybrid)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BaseMapTile, city_standard, kCity, MapType::standard)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BaseMapTile, city_hybrid, kCity, MapType::hybrid)
    ->Unit(benchmark::kMillisecond);

}  // namespace
