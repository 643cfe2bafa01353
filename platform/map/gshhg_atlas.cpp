/*
 * Turns a map rect and a zoom into projected pieces of shoreline, border and river data. viewOf
 * chooses a resolution, nearestFile settles on a readable file for each layer, piecesIn walks the
 * grid of bins under the rect, and bin answers from the cache or has load read and project the
 * bin. The constructor only notes which files exist; each is opened on first use. Threads share
 * the cache under one lock, and bins are handed out as shared pointers, so a view keeps its bins
 * even after the cache drops them.
 */
#include "platform/map/gshhg_atlas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <mutex>
#include <numbers>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/foundation/log.h"
#include "platform/map/gshhg_binned_file.h"
#include "platform/map/gshhg_shore_rings.h"

namespace platform {
namespace {

// The values index kFilePrefixes and the table of file slots and form part of the cache key, so
// they must count up from 0 in the order of the prefixes.
enum class Layer : int { shore = 0, border = 1, river = 2 };
constexpr int kLayers = 3;
constexpr int kResolutions = 5;

constexpr const char* kFilePrefixes[kLayers] = {"binned_GSHHS_", "binned_border_", "binned_river_"};
// Indexed by GshhgResolution, like the tolerances below; nearestFile and resolutionFor rely on a
// higher index being finer.
constexpr char kResolutionLetters[kResolutions] = {'c', 'l', 'i', 'h', 'f'};
// How far each resolution's points may lie from the true shore, in metres.
constexpr double kToleranceMetres[kResolutions] = {25000, 5000, 1000, 200, 40};
constexpr double kEquatorMetres = 40075016.686;

// The data's level of the polygons around an area: 1 land, 2 lakes of both kinds, 3 islands in
// them, 4 ponds.
int levelOf(GshhgArea area) {
    // Lakes and river-lakes share level 2, so load also passes shoreRings a flag that tells the
    // two apart.
    switch (area) {
        case GshhgArea::land:
            return 1;
        case GshhgArea::lake:
        case GshhgArea::riverLake:
            return 2;
        case GshhgArea::island:
            return 3;
        case GshhgArea::pond:
            break;
    }
    return 4;
}

// The lines kept of each line layer: national borders; permanent and additional major rivers.
bool keepsLine(Layer layer, int level) {
    return layer == Layer::border ? level == 1 : level == 1 || level == 2;
}

// Not wrapped: an x one and a half worlds east of the origin gives 360 degrees, which lets
// piecesIn count columns across the 180th meridian.
double longitudeOf(double x) {
    return x / kMapWorldSize * 360.0 - 180.0;
}

std::vector<MapPoint> projected(const std::vector<BinPoint>& points, Coordinate southWest,
                                double degrees) {
    std::vector<MapPoint> mapPoints;
    mapPoints.reserve(points.size());
    for (const BinPoint& point : points) {
        // Bin points are fractions of the bin's side, measured from its south-west corner: in a
        // bin of 20 degrees whose corner is at 40 N, a north of 0.5 is 50 N.
        mapPoints.push_back(mapPointForCoordinate({southWest.latitude + point.north * degrees,
                                                   southWest.longitude + point.east * degrees}));
    }
    return mapPoints;
}

size_t bytesOf(const std::vector<std::vector<MapPoint>>& pieces) {
    // Capacity is counted rather than size, since that is what the vectors have allocated.
    size_t bytes = pieces.capacity() * sizeof(std::vector<MapPoint>);
    for (const auto& piece : pieces)
        bytes += piece.capacity() * sizeof(MapPoint);
    return bytes;
}

}  // namespace

size_t GshhgBin::byteSize() const {
    size_t bytes = sizeof(GshhgBin) + bytesOf(lines);
    for (const auto& level : areas)
        bytes += bytesOf(level);
    return bytes;
}

struct GshhgAtlas::Data {
    struct FileSlot {
        std::filesystem::path path;
        bool installed = false;
        // Guards the opening of file; path and installed are set in the atlas's constructor and
        // only read afterwards, so they need no lock.
        std::once_flag opened;
        std::unique_ptr<GshhgBinnedFile> file;
    };
    struct Cached {
        std::shared_ptr<const GshhgBin> bin;
        // The key's own node in ages, so that a hit can move it without a search. List iterators
        // survive splicing and the removal of other nodes.
        std::list<uint64_t>::iterator age;
    };

    std::array<std::array<FileSlot, kResolutions>, kLayers> files;
    size_t cacheBytes = 0;

    // Guards ages, cache and bytesHeld, which must change together: each cached key has one node
    // in ages and its bin's size counted once in bytesHeld.
    mutable std::mutex cacheLock;
    std::list<uint64_t> ages;  // most recently used first
    std::unordered_map<uint64_t, Cached> cache;
    size_t bytesHeld = 0;

    FileSlot& slot(Layer layer, int resolution) {
        return files[static_cast<size_t>(layer)][static_cast<size_t>(resolution)];
    }

    // The layer's file at a resolution, opened on first use; nullptr when it is not installed
    // or cannot be read (said once in the log).
    const GshhgBinnedFile* file(Layer layer, int resolution) {
        FileSlot& s = slot(layer, resolution);
        if (!s.installed) return nullptr;
        // Threads that arrive together wait here until one has opened the file. A failed open
        // leaves the pointer null, so later calls return nullptr without trying again.
        std::call_once(s.opened, [&] {
            const auto kind =
                layer == Layer::shore ? GshhgBinnedFile::Kind::shore : GshhgBinnedFile::Kind::line;
            auto opened = GshhgBinnedFile::open(s.path, kind);
            if (auto* problem = std::get_if<std::string>(&opened)) {
                log("Base map: cannot read the shoreline data, leaving it out: " + *problem);
            } else {
                s.file = std::move(std::get<std::unique_ptr<GshhgBinnedFile>>(opened));
            }
        });
        return s.file.get();
    }

    // The wanted resolution's file of a layer, or the nearest one that can be read, finer first.
    std::pair<const GshhgBinnedFile*, int> nearestFile(Layer layer, int wanted) {
        // With 2 wanted the order is 3 and 4 after it, then 1 and 0. The resolution found is
        // returned with the file, because the cache key needs the file's own resolution, not the
        // wanted one.
        for (int r = wanted; r < kResolutions; ++r) {
            if (const auto* f = file(layer, r)) return {f, r};
        }
        for (int r = wanted - 1; r >= 0; --r) {
            if (const auto* f = file(layer, r)) return {f, r};
        }
        return {nullptr, wanted};
    }

    std::shared_ptr<const GshhgBin> bin(Layer layer, int resolution, const GshhgBinnedFile& from,
                                        int index) {
        // The bin index fills the low 32 bits, the resolution starts at bit 32 and the layer at
        // bit 40: river, resolution 1, index 5 gives 0x20100000005.
        const uint64_t key = (static_cast<uint64_t>(layer) << 40) |
                             (static_cast<uint64_t>(resolution) << 32) |
                             static_cast<uint32_t>(index);
        {
            const std::lock_guard hold(cacheLock);
            if (const auto found = cache.find(key); found != cache.end()) {
                ages.splice(ages.begin(), ages, found->second.age);
                return found->second.bin;
            }
        }
        // Loaded outside the lock, so that other threads' cached bins are not held up; two
        // threads after the same bin may both load it, and the first one kept wins.
        auto loaded = std::make_shared<const GshhgBin>(load(layer, from, index));
        const std::lock_guard hold(cacheLock);
        // Without this second look, a bin added by another thread meanwhile would get a second
        // node in ages and be counted twice.
        if (const auto found = cache.find(key); found != cache.end()) return found->second.bin;
        ages.push_front(key);
        cache.emplace(key, Cached{loaded, ages.begin()});
        bytesHeld += loaded->byteSize();
        // The newest bin stays even when it alone exceeds the limit, so the loop cannot evict what
        // was just added. Bins are immutable, so the size subtracted equals the size once added.
        while (bytesHeld > cacheBytes && ages.size() > 1) {
            const auto oldest = cache.find(ages.back());
            bytesHeld -= oldest->second.bin->byteSize();
            cache.erase(oldest);
            ages.pop_back();
        }
        return loaded;
    }

    // A bin read and projected. A bin that cannot be read is logged and stands empty, so that it
    // is neither read nor logged again while it is cached.
    static GshhgBin load(Layer layer, const GshhgBinnedFile& from, int index) {
        GshhgBin bin;
        Coordinate southWest = from.southWestCorner(index);
        // Brings the corner into [-180, 180), so 200 becomes -160. ownLongitude in piecesIn
        // follows the same rule, and the offsets are right only while the two agree.
        if (southWest.longitude >= 180.0) southWest.longitude -= 360.0;
        const double degrees = from.binDegrees();
        const MapPoint northWest =
            mapPointForCoordinate({southWest.latitude + degrees, southWest.longitude});
        const MapPoint southEast =
            mapPointForCoordinate({southWest.latitude, southWest.longitude + degrees});
        bin.bounds = {northWest, {southEast.x - northWest.x, southEast.y - northWest.y}};

        if (layer == Layer::shore) {
            auto data = from.shoreBin(index);
            if (const auto* problem = std::get_if<std::string>(&data)) {
                log("Base map: leaving out a shoreline bin: " + *problem);
                return bin;
            }
            const auto& shores = std::get<ShoreBinData>(data);
            for (const GshhgArea area : kGshhgAreas) {
                auto& rings = bin.areas[static_cast<size_t>(area)];
                for (const BinRing& ring :
                     shoreRings(shores, levelOf(area), area == GshhgArea::riverLake))
                    rings.push_back(projected(ring, southWest, degrees));
            }
            return bin;
        }
        auto segments = from.lineBin(index);
        if (const auto* problem = std::get_if<std::string>(&segments)) {
            log("Base map: leaving out a border or river bin: " + *problem);
            return bin;
        }
        for (const LineSegment& segment : std::get<std::vector<LineSegment>>(segments)) {
            if (keepsLine(layer, segment.level) && segment.points.size() >= 2)
                bin.lines.push_back(projected(segment.points, southWest, degrees));
        }
        return bin;
    }

    // The pieces of a layer's bins that meet the rect.
    std::vector<GshhgPiece> piecesIn(Layer layer, const GshhgBinnedFile& from, int resolution,
                                     const MapRect& rect) {
        const double degrees = from.binDegrees();
        const double north = coordinateForMapPoint({0, std::max(rect.minY(), 0.0)}).latitude;
        const double south =
            coordinateForMapPoint({0, std::min(rect.maxY(), kMapWorldSize)}).latitude;
        // Rows count southward from 90 N. With bins of 20 degrees, a rect from 50 N to 10 N gets
        // rows 2 and 3; the ceiling less one leaves out row 4, which it only touches. The lower
        // bound firstRow keeps at least one row.
        const int firstRow =
            std::clamp(static_cast<int>(std::floor((90.0 - north) / degrees)), 0, from.rows() - 1);
        const int lastRow = std::clamp(static_cast<int>(std::ceil((90.0 - south) / degrees)) - 1,
                                       firstRow, from.rows() - 1);
        // Columns walked west to east from the 180th meridian of the rect's westernmost world,
        // at most three worlds' worth.
        const double west = longitudeOf(rect.minX());
        const double east = longitudeOf(rect.maxX());
        const double firstStep = std::floor((west + 180.0) / degrees);
        const double lastStep =
            std::min(std::max(std::ceil((east + 180.0) / degrees) - 1.0, firstStep),
                     firstStep + 3.0 * from.columns() - 1.0);

        std::vector<GshhgPiece> pieces;
        for (double step = firstStep; step <= lastStep; step += 1.0) {
            const double longitude = -180.0 + step * degrees;
            // The same bin in the data's own numbering, from 0 E eastward.
            const double eastOfGreenwich = longitude - 360.0 * std::floor(longitude / 360.0);
            // Rounding absorbs small floating-point errors in the division, and the remainder
            // brings a value that rounds up to a full circle back to column 0.
            const int column =
                static_cast<int>(std::lround(eastOfGreenwich / degrees)) % from.columns();
            const double ownLongitude =
                eastOfGreenwich >= 180.0 ? eastOfGreenwich - 360.0 : eastOfGreenwich;
            const double xOffset = (longitude - ownLongitude) / 360.0 * kMapWorldSize;
            for (int row = firstRow; row <= lastRow; ++row) {
                pieces.push_back({bin(layer, resolution, from, from.binAt(column, row)), xOffset});
            }
        }
        return pieces;
    }
};

std::filesystem::path GshhgAtlas::defaultDataFolder() {
    return "/usr/share/gmt-gshhg";
}

GshhgAtlas::GshhgAtlas(std::filesystem::path folder, size_t cacheBytes)
    : data_(std::make_unique<Data>()) {
    data_->cacheBytes = cacheBytes;
    for (int layer = 0; layer < kLayers; ++layer) {
        for (int r = 0; r < kResolutions; ++r) {
            auto& slot = data_->slot(static_cast<Layer>(layer), r);
            slot.path =
                folder / (std::string(kFilePrefixes[layer]) + kResolutionLetters[r] + ".nc");
            // The overload with an error code reports an unreachable folder as not installed
            // instead of throwing.
            std::error_code ignored;
            slot.installed = std::filesystem::is_regular_file(slot.path, ignored);
        }
    }
}

// Defined here because the unique_ptr can only delete Data where the struct is complete.
GshhgAtlas::~GshhgAtlas() = default;

GshhgResolution GshhgAtlas::resolutionFor(double mapPointsPerPixel, double latitude) {
    // The cosine shrinks the pixel's ground away from the equator, to half at 60 degrees.
    const double metresPerPixel = mapPointsPerPixel * kEquatorMetres / kMapWorldSize *
                                  std::cos(latitude * std::numbers::pi / 180.0);
    // Negated so that NaN, which fails the comparison, is caught too.
    if (!(metresPerPixel > 0.0)) return GshhgResolution::crude;
    for (int r = 0; r < kResolutions; ++r) {
        // At the equator, 1024 map points per pixel cover about 153 m, so the first tolerance
        // within 306 m is 200 and the answer is high. Pixels under 20 m fall through to full.
        if (kToleranceMetres[r] <= 2.0 * metresPerPixel) return static_cast<GshhgResolution>(r);
    }
    return GshhgResolution::full;
}

bool GshhgAtlas::hasShorelines() const {
    for (auto& slot : data_->files[static_cast<size_t>(Layer::shore)]) {
        if (slot.installed) return true;
    }
    return false;
}

GshhgView GshhgAtlas::viewOf(const MapRect& rect, double mapPointsPerPixel) const {
    GshhgView view;
    // These checks keep NaN and infinite edges from reaching the casts to row numbers in piecesIn.
    if (rect.isNull() || !(rect.size.width > 0.0) || !(rect.size.height > 0.0) ||
        !std::isfinite(rect.minX()) || !std::isfinite(rect.maxX()) || !std::isfinite(rect.minY()) ||
        !std::isfinite(rect.maxY())) {
        return view;
    }
    const auto latitudeAt = [](double y) {
        return coordinateForMapPoint({0, std::clamp(y, 0.0, kMapWorldSize)}).latitude;
    };
    const double north = latitudeAt(rect.minY());
    const double south = latitudeAt(rect.maxY());
    // A rect from 60 to 40 degrees gives 40, one from 10 to -20 gives 0, and one from -10 to -50
    // gives -10.
    const double nearestTheEquator = south > 0.0 ? south : std::min(north, 0.0);
    const int wanted = static_cast<int>(resolutionFor(mapPointsPerPixel, nearestTheEquator));
    view.resolution = static_cast<GshhgResolution>(wanted);
    for (const Layer layer : {Layer::shore, Layer::border, Layer::river}) {
        const auto [file, resolution] = data_->nearestFile(layer, wanted);
        if (!file) continue;
        auto pieces = data_->piecesIn(layer, *file, resolution, rect);
        switch (layer) {
            case Layer::shore:
                // The view reports the resolution its shorelines came from; borders and rivers may
                // come from another, as each layer finds its own nearest file.
                view.resolution = static_cast<GshhgResolution>(resolution);
                view.shores = std::move(pieces);
                break;
            case Layer::border:
                view.borders = std::move(pieces);
                break;
            case Layer::river:
                view.rivers = std::move(pieces);
                break;
        }
    }
    return view;
}

size_t GshhgAtlas::cachedBytes() const {
    const std::lock_guard hold(data_->cacheLock);
    return data_->bytesHeld;
}

}  // namespace platform
