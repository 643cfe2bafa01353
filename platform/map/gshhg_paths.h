#pragma once

#include <vector>

#include "platform/map/base_map_viewport.h"
#include "platform/map/gshhg_atlas.h"

namespace platform {

class Path;

// The pieces of the GSHHG view of a viewport's rect (GshhgAtlas::viewOf, which gives the copies
// of the world past the 180th meridian their own pieces) as paths in the viewport's view points,
// cut down to a little more than the view and thinned to what its pixels can show. Pure
// functions over immutable bins: safe on any thread.

// Adds one area of the shoreline bins to `path` as closed subpaths, to be filled. The rings of
// neighbouring bins keep the points they share, so an area filled at once shows no seam between
// bins.
void addShoreAreas(Path& path, const std::vector<GshhgPiece>& shores, GshhgArea area,
                   const BaseMapViewport& viewport);

// Adds the shorelines round one area to `path` as open subpaths, to be stroked: the edges of its
// rings less those that run along a bin's side, where the data cuts a polygon into bins.
void addShorelines(Path& path, const std::vector<GshhgPiece>& shores, GshhgArea area,
                   const BaseMapViewport& viewport);

// Adds the lines of border or river pieces to `path` as open subpaths, to be stroked.
void addLines(Path& path, const std::vector<GshhgPiece>& pieces, const BaseMapViewport& viewport);

}  // namespace platform
