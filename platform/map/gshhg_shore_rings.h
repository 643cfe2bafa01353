#pragma once

#include <vector>

#include "platform/map/gshhg_binned_file.h"

namespace platform {

// A closed ring of points inside a bin (the first point not repeated at the end).
using BinRing = std::vector<BinPoint>;

// The part of a bin that lies inside the shoreline polygons of `level` (1 land, 2 lake, 3 island
// in a lake, 4 pond in such an island), as closed anticlockwise rings that do not overlap: each
// piece of shoreline that crosses the bin is joined to the next one along the bin's sides,
// corners included, so that the polygon's inside stays on the left; the whole polygons inside
// the bin come as they are; a bin that no shoreline of the level crosses is all inside or all
// outside, as its south-west corner's level says. Filled with either rule, the rings of
// neighbouring bins meet without a seam.
//
// The lakes of level 2 come in two kinds: `riverLakes` picks the wide reaches of rivers, else the
// other lakes. No bin lies wholly inside a river, so a bin that no river-lake crosses has none.
std::vector<BinRing> shoreRings(const ShoreBinData& bin, int level, bool riverLakes = false);

}  // namespace platform
