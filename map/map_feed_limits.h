#pragma once

#include <cstddef>

// How much the map screen puts on the visible map and when it thins it out. A slow device gets
// the smaller numbers; the grid, the overlap box and the cull's zoom level are the same for all.
struct MapFeedLimits {
    // Seconds between feed steps (the feed timer repeats at this interval).
    double feedInterval;
    // Annotations in view at which feeding stops; also the number of backing-map aircraft in a
    // rect above which the cull thins that rect out.
    size_t maximum;
    // Annotations in one grid cell above which the cell gets nothing (the maximum / 9).
    size_t perCellMaximum;
    // Aircraft added to one grid cell in one feed step.
    size_t perCellBatch;
    // A region change moves the markers in view only when fewer annotations than this are in
    // view.
    size_t moveInViewBelow;

    static const MapFeedLimits& forDevice(bool slowDevice);
};

// The visible rect is fed as a grid of this many cells on each side.
inline constexpr int kFeedGridSide = 3;
// The side, in screen points, of the box around an aircraft inside which another marker counts
// as overlapping it.
inline constexpr double kOverlapBoxPoints = 12.0;
// Culling happens only at this zoom level or further out.
inline constexpr unsigned kCullMaxZoomLevel = 7;
