#pragma once

#include <filesystem>
#include <memory>

#include "platform/graphics/color.h"
#include "platform/map/base_map_renderer.h"

namespace platform {

// The base map that map views draw under everything else (their default base-map renderer): land
// and sea for the standard map, a picture of the earth for the satellite map, that picture with the
// shorelines over it for the hybrid map, and a light graticule over each.
//
// The data comes from a folder laid out like the Debian package python-cartopy-data: the coarse
// land polygons of the shoreline database (shapefiles/gshhs/c/GSHHS_c_L1.shp) and the Natural
// Earth shaded-relief picture (raster/natural_earth/50-natural-earth-1-downsampled.png). Each is
// read once, the first time it is needed. Without the polygons the map is plain sea; without the
// picture the satellite and hybrid maps are drawn as the standard one; each says so in one log
// line. Drawing may run on any thread, on several at once.
class BaseMap final : public BaseMapRenderer {
public:
    static constexpr Color kSeaColor = Color::rgba(0.706, 0.788, 0.839);
    static constexpr Color kLandColor = Color::rgba(0.949, 0.933, 0.863);
    static constexpr Color kShorelineColor = Color::rgba(1.0, 0.906, 0.494, 0.9);
    static constexpr Color kGraticuleColor = Color::gray(0.25, 0.2);

    // Where the package installs its data.
    static std::filesystem::path defaultDataFolder();
    // The process's base map over the default data folder, for every map view to share.
    static const BaseMap& shared();

    explicit BaseMap(std::filesystem::path dataFolder = defaultDataFolder());
    ~BaseMap() override;

    // Draws the viewport's part of the map over the whole of the view, (0, 0) to its size in
    // points, into a context that already maps points to the view. A viewport that is not
    // drawable draws nothing. The context's state is as it was afterwards.
    void draw(DrawingContext& context, const BaseMapViewport& viewport,
              MapType type) const override;

private:
    struct Data;
    std::unique_ptr<Data> data_;
};

}  // namespace platform
