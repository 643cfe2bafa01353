#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "platform/graphics/color.h"
#include "platform/map/base_map_renderer.h"

namespace platform {

// The base map that map views draw under everything else (their default base-map renderer): land,
// lakes and the islands in them over the sea for the standard map, with the major rivers and the
// national borders drawn thin and muted over them; a picture of the earth for the satellite map;
// that picture with the shorelines, rivers and borders over it for the hybrid map; and a light
// graticule over each.
//
// Shorelines, borders and rivers come from the GSHHG data (GshhgAtlas, in the detail the zoom
// needs); the picture is the Natural Earth shaded relief that Debian's python-cartopy-data
// installs, read the first time it is needed. Without shorelines the map is plain sea; without
// the picture the satellite and hybrid maps are drawn as the standard one; each says so in one
// log line. Drawing may run on any thread, on several at once.
class BaseMap final : public BaseMapRenderer {
public:
    static constexpr Color kSeaColor = Color::rgba(0.706, 0.788, 0.839);
    static constexpr Color kLandColor = Color::rgba(0.949, 0.933, 0.863);
    static constexpr Color kShorelineColor = Color::rgba(1.0, 0.906, 0.494, 0.9);
    static constexpr Color kGraticuleColor = Color::gray(0.25, 0.2);

    // Where Debian installs the picture of the earth, and the GSHHG data.
    static std::filesystem::path defaultWorldImageFile();
    static std::filesystem::path defaultShorelineFolder();
    // The process's base map over the installed data, for every map view to share.
    static const BaseMap& shared();

    // `shorelineFolder`: the folder of the GSHHG binned files.
    explicit BaseMap(std::filesystem::path worldImageFile = defaultWorldImageFile(),
                     std::filesystem::path shorelineFolder = defaultShorelineFolder());
    ~BaseMap() override;

    // Draws the viewport's part of the map over the whole of the view, (0, 0) to its size in
    // points, into a context that already maps points to the view. A viewport that is not
    // drawable draws nothing. The context's state is as it was afterwards.
    void draw(DrawingContext& context, const BaseMapViewport& viewport,
              MapType type) const override;

    // The memory that the shorelines, borders and rivers read so far take.
    size_t shorelineCacheBytes() const;

private:
    struct Data;
    std::unique_ptr<Data> data_;
};

}  // namespace platform
