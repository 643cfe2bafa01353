#include "platform/map/base_map.h"

#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "platform/foundation/log.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"
#include "platform/map/base_map_graticule.h"
#include "platform/map/base_map_raster.h"
#include "platform/map/coastline_set.h"
#include "platform/map/shapefile_rings.h"

namespace platform {
namespace {

constexpr const char* kLandFile = "shapefiles/gshhs/c/GSHHS_c_L1.shp";
constexpr const char* kWorldImageFile = "raster/natural_earth/50-natural-earth-1-downsampled.png";

constexpr double kShorelineWidth = 1.0;

std::optional<CoastlineSet> loadLand(const std::filesystem::path& path) {
    auto rings = readShapefileRings(path);
    if (const auto* problem = std::get_if<std::string>(&rings)) {
        log("Base map: no land outlines, drawing plain sea: " + *problem);
        return std::nullopt;
    }
    CoastlineSet land(std::get<std::vector<ShapefileRing>>(rings));
    if (land.polygonCount() == 0) {
        log("Base map: no land outlines, drawing plain sea: " + path.string() + " has no polygons");
        return std::nullopt;
    }
    return land;
}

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

// A value made by the first caller that asks for it, however many threads ask at once.
template <typename Value>
class LoadedOnce {
public:
    template <typename Load>
    const std::optional<Value>& get(Load load) {
        std::call_once(once_, [&] { value_ = load(); });
        return value_;
    }

private:
    std::once_flag once_;
    std::optional<Value> value_;
};

}  // namespace

struct BaseMap::Data {
    std::filesystem::path folder;
    LoadedOnce<CoastlineSet> land;
    LoadedOnce<WorldRaster> worldImage;

    const CoastlineSet* landOutlines() {
        const auto& loaded = land.get([&] { return loadLand(folder / kLandFile); });
        return loaded ? &*loaded : nullptr;
    }
    const WorldRaster* worldRaster() {
        const auto& loaded =
            worldImage.get([&] { return loadWorldImage(folder / kWorldImageFile); });
        return loaded ? &*loaded : nullptr;
    }
};

std::filesystem::path BaseMap::defaultDataFolder() {
    return "/usr/share/cartopy/data";
}

const BaseMap& BaseMap::shared() {
    static const BaseMap map;
    return map;
}

BaseMap::BaseMap(std::filesystem::path dataFolder) : data_(std::make_unique<Data>()) {
    data_->folder = std::move(dataFolder);
}

BaseMap::~BaseMap() = default;

void BaseMap::draw(DrawingContext& context, const BaseMapViewport& viewport, MapType type) const {
    if (!viewport.isDrawable()) return;
    const Rect view{{0.0, 0.0}, viewport.size};
    const CoastlineSet* land = data_->landOutlines();
    // The satellite and hybrid maps fall back to the standard one without their picture.
    const WorldRaster* raster = type == MapType::standard ? nullptr : data_->worldRaster();

    context.save();
    context.clipToRect(view);
    if (raster) {
        context.drawImage(raster->reprojected(viewport), view);
    } else {
        context.setFillColor(kSeaColor);
        context.fillRect(view);
        if (land) {
            Path path;
            land->addLand(path, viewport);
            context.setFillColor(kLandColor);
            context.fillPath(path);
        }
    }
    drawGraticule(context, viewport, kGraticuleColor);
    if (raster && land && type == MapType::hybrid) {
        Path path;
        land->addShorelines(path, viewport);
        context.setStrokeColor(kShorelineColor);
        context.setLineWidth(kShorelineWidth);
        context.strokePath(path);
    }
    context.restore();
}

}  // namespace platform
