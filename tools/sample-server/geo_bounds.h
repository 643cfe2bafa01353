#pragma once

#include <optional>
#include <string_view>

#include "tools/sample-server/great_circle.h"

namespace sample {

// The area of a bounded live-data query, in degrees. The client widens its visible region
// without wrapping it, so east may lie beyond 180 and west below -180.
struct GeoBounds {
    double north;
    double south;
    double east;
    double west;

    bool contains(GeoPoint point) const;
};

// Reads the query's "north,south,east,west" text: four finite decimal numbers separated by
// commas, nothing else. Anything else gives nothing.
std::optional<GeoBounds> parseBounds(std::string_view text);

}  // namespace sample
