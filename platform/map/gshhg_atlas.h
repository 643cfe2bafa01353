#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/map/geometry.h"

namespace platform {

// The five resolutions of the GSHHG data, coarsest first, by the letter of their files.
enum class GshhgResolution : int { crude = 0, low = 1, intermediate = 2, high = 3, full = 4 };

// The areas of a shoreline bin, in the order they are painted: land, the lakes in it and the
// reaches of rivers too wide to be drawn as lines (river-lakes), the islands in those, and the
// ponds in the islands.
enum class GshhgArea : int { land = 0, lake = 1, riverLake = 2, island = 3, pond = 4 };
inline constexpr GshhgArea kGshhgAreas[] = {GshhgArea::land, GshhgArea::lake, GshhgArea::riverLake,
                                            GshhgArea::island, GshhgArea::pond};
constexpr bool isWater(GshhgArea area) {
    return area == GshhgArea::lake || area == GshhgArea::riverLake || area == GshhgArea::pond;
}

// One bin of the data projected into map points, ready to be drawn. Immutable once made.
struct GshhgBin {
    using Rings = std::vector<std::vector<MapPoint>>;

    MapRect bounds;  // the bin's square of the world
    // Shoreline bins: the part of the bin inside the polygons of each area, as closed rings,
    // indexed by GshhgArea. Each lies inside the land (islands and ponds inside a lake), so
    // painting them in order, land and water by turns, gives the map. Rings of one area do not
    // overlap.
    std::array<Rings, std::size(kGshhgAreas)> areas;
    const Rings& rings(GshhgArea area) const { return areas[static_cast<size_t>(area)]; }
    // Border and river bins: the pieces of line.
    Rings lines;

    // What the bin takes in memory.
    size_t byteSize() const;
};

// A bin as it lies in a map rect: to be drawn `xOffset` map points east of where it is (a whole
// number of worlds' widths, for a rect that reaches across the 180th meridian).
struct GshhgPiece {
    std::shared_ptr<const GshhgBin> bin;
    double xOffset = 0.0;
};

// What the data holds for a map rect at one resolution.
struct GshhgView {
    GshhgResolution resolution = GshhgResolution::crude;
    std::vector<GshhgPiece> shores;   // coastlines, lakes and the islands in them
    std::vector<GshhgPiece> borders;  // national borders
    std::vector<GshhgPiece> rivers;   // permanent and other major rivers
};

// The shorelines, borders and rivers of the GSHHG data in the binned netCDF files that GMT uses,
// as Debian installs them (gmt-gshhg-low holds the crude, low and intermediate resolutions,
// gmt-gshhg-high the high one, gmt-gshhg-full the full one). A view of a map rect loads only the
// bins that meet it, at the resolution its zoom needs, and keeps the bins it loaded in a cache
// of bounded size, the least recently used leaving first. A resolution whose files are missing is
// stood in for by the nearest one installed, finer first. Files that cannot be read are logged
// once and skipped. Any number of threads may ask for views at once.
class GshhgAtlas {
public:
    static constexpr size_t kDefaultCacheBytes = size_t{64} << 20;

    static std::filesystem::path defaultDataFolder();

    explicit GshhgAtlas(std::filesystem::path folder = defaultDataFolder(),
                        size_t cacheBytes = kDefaultCacheBytes);
    ~GshhgAtlas();
    GshhgAtlas(const GshhgAtlas&) = delete;
    GshhgAtlas& operator=(const GshhgAtlas&) = delete;

    // The coarsest resolution whose detail (its points lie within 25 km, 5 km, 1 km, 200 m and
    // 40 m of the true shore) is within two pixels, where a pixel covers `mapPointsPerPixel` map
    // points at `latitude`; crude for a pixel of no size or not a number.
    static GshhgResolution resolutionFor(double mapPointsPerPixel, double latitude);

    // Whether any file of shorelines is installed.
    bool hasShorelines() const;

    // The bins of shorelines, borders and rivers that meet `rect`, at the resolution for a
    // pixel of `mapPointsPerPixel` map points at the rect's latitude nearest the equator, where
    // its pixels cover the most ground (or the nearest resolution installed): so a rect as tall
    // as the world, whose south reaches the pole, still gets the detail of its middle. A rect
    // reaching past the world's east or west edge gets the bins of the next copy of the world,
    // each with its offset.
    GshhgView viewOf(const MapRect& rect, double mapPointsPerPixel) const;

    // The memory the cached bins take.
    size_t cachedBytes() const;

private:
    struct Data;
    std::unique_ptr<Data> data_;
};

}  // namespace platform
