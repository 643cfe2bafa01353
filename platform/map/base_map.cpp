#include "platform/map/base_map.h"

#include <mutex>
#include <optional>
#include <utility>

#include "platform/foundation/log.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"
#include "platform/map/base_map_graticule.h"
#include "platform/map/base_map_raster.h"
#include "platform/map/gshhg_atlas.h"
#include "platform/map/gshhg_paths.h"

namespace platform {
namespace {

// Zoomed out to where the world is fewer points across than this (a view of more than about a
// hundred degrees of longitude), the map leaves the rivers out (every major river of a
// continent at once is a tangle) and draws its lines thinner still.
constexpr double kWorldZoomPoints = 1024.0;
// Lines are thin, and thinner at world zoom.
constexpr double kShorelineWidth = 1.0;
constexpr double kWorldShorelineWidth = 0.75;
constexpr double kLineWidth = 0.75;
constexpr double kWorldLineWidth = 0.5;

// Rivers a darker shade of the water and borders a soft purple-grey on the standard map; light
// lines that show on dark ground and bright over the picture of the earth. Muted, so that they
// read as part of the ground under the aircraft.
constexpr Color kRiverOnLand = Color::rgba(0.541, 0.667, 0.769);
constexpr Color kBorderOnLand = Color::rgba(0.478, 0.408, 0.502, 0.55);
constexpr Color kRiverOnPicture = Color::rgba(0.667, 0.808, 0.949, 0.6);
constexpr Color kBorderOnPicture = Color::rgba(1.0, 1.0, 1.0, 0.55);

std::optional<WorldRaster> loadWorldImage(const std::filesystem::path& path) {
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) {
        log("Base map: no world image, drawing the standard map: " + path.string() + " is missing");
        return std::nullopt;
    }
    auto image = Image::fromPNGFile(path);  // logs why when it cannot be read
    if (!image) return std::nullopt;
    return WorldRaster(std::move(*image));
}

// Land and water by turns, each area filled at once.
void fillShoreAreas(DrawingContext& context, const GshhgView& view,
                    const BaseMapViewport& viewport) {
    for (const GshhgArea area : kGshhgAreas) {
        Path path;
        addShoreAreas(path, view.shores, area, viewport);
        context.setFillColor(isWater(area) ? BaseMap::kSeaColor : BaseMap::kLandColor);
        context.fillPath(path);
    }
}

void strokePath(DrawingContext& context, const Path& path, Color color, double width) {
    context.setStrokeColor(color);
    context.setLineWidth(width);
    context.strokePath(path);
}

// Rivers and borders over the ground, the hybrid map's shorelines over the picture. Over the
// picture the banks of the rivers the data draws as lakes are rivers too. The choice depends
// on the zoom alone, so that neighbouring tiles agree.
void strokeLines(DrawingContext& context, const GshhgView& view, const BaseMapViewport& viewport,
                 bool overThePicture) {
    context.setLineCap(LineCap::round);
    context.setLineJoin(LineJoin::round);
    const bool worldZoom = kMapWorldSize * viewport.xScale() < kWorldZoomPoints;
    const double width = worldZoom ? kWorldLineWidth : kLineWidth;
    if (!worldZoom) {
        Path rivers;
        addLines(rivers, view.rivers, viewport);
        if (overThePicture) addShorelines(rivers, view.shores, GshhgArea::riverLake, viewport);
        strokePath(context, rivers, overThePicture ? kRiverOnPicture : kRiverOnLand, width);
    }
    Path borders;
    addLines(borders, view.borders, viewport);
    strokePath(context, borders, overThePicture ? kBorderOnPicture : kBorderOnLand, width);
    if (overThePicture) {
        Path shores;
        for (const GshhgArea area : kGshhgAreas) {
            if (area != GshhgArea::riverLake) addShorelines(shores, view.shores, area, viewport);
        }
        strokePath(context, shores, BaseMap::kShorelineColor,
                   worldZoom ? kWorldShorelineWidth : kShorelineWidth);
    }
}

}  // namespace

struct BaseMap::Data {
    Data(std::filesystem::path imageFile, std::filesystem::path shorelines)
        : worldImageFile(std::move(imageFile)), shorelineFolder(shorelines), atlas(shorelines) {}

    std::filesystem::path worldImageFile;
    std::filesystem::path shorelineFolder;
    GshhgAtlas atlas;
    std::once_flag worldImageRead;
    std::optional<WorldRaster> worldImage;
    std::once_flag shorelinesLookedFor;

    const WorldRaster* worldRaster() {
        std::call_once(worldImageRead, [&] { worldImage = loadWorldImage(worldImageFile); });
        return worldImage ? &*worldImage : nullptr;
    }

    // The shorelines, borders and rivers the viewport shows, in the detail its pixels need;
    // nothing, said once, where the data is not installed.
    GshhgView featuresOf(const BaseMapViewport& viewport) {
        std::call_once(shorelinesLookedFor, [&] {
            if (!atlas.hasShorelines()) {
                log("Base map: no shoreline data, drawing plain sea: no binned GSHHG files in " +
                    shorelineFolder.string());
            }
        });
        const double mapPointsPerPixel =
            viewport.visibleRect.size.width / (viewport.size.width * viewport.scale);
        return atlas.viewOf(viewport.visibleRect, mapPointsPerPixel);
    }
};

std::filesystem::path BaseMap::defaultWorldImageFile() {
    return "/usr/share/cartopy/data/raster/natural_earth/50-natural-earth-1-downsampled.png";
}

std::filesystem::path BaseMap::defaultShorelineFolder() {
    return GshhgAtlas::defaultDataFolder();
}

const BaseMap& BaseMap::shared() {
    // Never destroyed: tile renders on other threads may use it while the process ends.
    static const auto* const map = new BaseMap();
    return *map;
}

BaseMap::BaseMap(std::filesystem::path worldImageFile, std::filesystem::path shorelineFolder)
    : data_(std::make_unique<Data>(std::move(worldImageFile), std::move(shorelineFolder))) {}

BaseMap::~BaseMap() = default;

void BaseMap::draw(DrawingContext& context, const BaseMapViewport& viewport, MapType type) const {
    if (!viewport.isDrawable()) return;
    const Rect view{{0.0, 0.0}, viewport.size};
    // The satellite and hybrid maps fall back to the standard one without their picture.
    const WorldRaster* raster = type == MapType::standard ? nullptr : data_->worldRaster();
    const bool showsFeatures = !raster || type == MapType::hybrid;
    const GshhgView features = showsFeatures ? data_->featuresOf(viewport) : GshhgView{};

    context.save();
    context.clipToRect(view);
    if (raster) {
        context.drawImage(raster->reprojected(viewport), view);
    } else {
        context.setFillColor(kSeaColor);
        context.fillRect(view);
        fillShoreAreas(context, features, viewport);
    }
    drawGraticule(context, viewport, kGraticuleColor);
    if (showsFeatures) strokeLines(context, features, viewport, raster != nullptr);
    context.restore();
}

size_t BaseMap::shorelineCacheBytes() const {
    return data_->atlas.cachedBytes();
}

}  // namespace platform
