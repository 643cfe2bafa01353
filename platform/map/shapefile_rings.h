#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "platform/map/geometry.h"

namespace platform {

// One part of a polygon in a shapefile of geographic data (x longitude, y latitude), with the
// closing point repeated when the file repeats it.
using ShapefileRing = std::vector<Coordinate>;

// Every ring of every shape of a polygon shapefile (`path` names the .shp file; its .shx index
// lies beside it), or why there are none: the file cannot be opened, holds no polygons, or has a
// record that cannot be read or a point that is not a finite number.
std::variant<std::vector<ShapefileRing>, std::string> readShapefileRings(
    const std::filesystem::path& path);

}  // namespace platform
