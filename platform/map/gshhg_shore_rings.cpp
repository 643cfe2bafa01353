#include "platform/map/gshhg_shore_rings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace platform {
namespace {

constexpr double kPerimeter = 4.0;
// The corners in the order the walk meets them, anticlockwise from the south-west one, which
// stands at 0 (and 4) on the perimeter.
constexpr BinPoint kCorners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Where a point on a side lies along the perimeter, walked anticlockwise from the south-west
// corner: the south side runs from 0 to 1, the east side from 1 to 2, the north side from 2 to
// 3 and the west side from 3 to 4.
double perimeterPosition(BinPoint point, BinSide side) {
    switch (side) {
        case BinSide::south:
            return point.east;
        case BinSide::east:
            return 1.0 + point.north;
        case BinSide::north:
            return 3.0 - point.east;
        case BinSide::west:
        case BinSide::none:
            break;
    }
    return 4.0 - point.north;
}

// How far on from `from` `to` lies, walking anticlockwise: 0 up to the perimeter.
double anticlockwiseDistance(double from, double to) {
    const double distance = std::fmod(to - from, kPerimeter);
    return distance < 0.0 ? distance + kPerimeter : distance;
}

// Adds the corners passed walking anticlockwise from `from` over `distance`.
void addCornersPassed(BinRing& ring, double from, double distance) {
    for (double corner = std::floor(from) + 1.0; corner < from + distance; corner += 1.0)
        ring.push_back(kCorners[static_cast<size_t>(std::fmod(corner, kPerimeter))]);
}

struct Crossing {
    const ShoreSegment* segment;
    double entry;  // perimeter positions of its first and last points
    double exit;
};

}  // namespace

std::vector<BinRing> shoreRings(const ShoreBinData& bin, int level, bool riverLakes) {
    const auto wanted = [&](const ShoreSegment& segment) {
        return segment.level == level && segment.riverLake == riverLakes;
    };
    // The data runs every shoreline with land on its left, so a lake's (or a pond's) inside is
    // on its right: those pieces are walked backwards.
    const bool waterInside = level % 2 == 0;
    std::vector<ShoreSegment> turned;
    if (waterInside) {
        for (const ShoreSegment& segment : bin.segments) {
            if (!wanted(segment)) continue;
            turned.push_back({segment.level,
                              segment.exit,
                              segment.entry,
                              {segment.points.rbegin(), segment.points.rend()},
                              segment.riverLake});
        }
    }
    std::vector<BinRing> rings;
    std::vector<Crossing> crossings;
    for (const ShoreSegment& segment : waterInside ? turned : bin.segments) {
        if (!wanted(segment) || segment.points.empty()) continue;
        if (segment.entry == BinSide::none || segment.exit == BinSide::none) {
            rings.push_back(segment.points);
        } else {
            crossings.push_back({&segment, perimeterPosition(segment.points.front(), segment.entry),
                                 perimeterPosition(segment.points.back(), segment.exit)});
        }
    }
    if (crossings.empty()) {
        // All in or all out by the corner's level, unless the level's other kind of lake crosses
        // the bin: then the corner lies in that lake or on land, since lakes do not hold each
        // other. And no bin lies wholly inside a river.
        const bool otherKindCrosses =
            std::any_of(bin.segments.begin(), bin.segments.end(), [&](const ShoreSegment& s) {
                return s.level == level && s.entry != BinSide::none && s.exit != BinSide::none;
            });
        if (!riverLakes && !otherKindCrosses && bin.cornerLevels[0] >= level)
            rings.push_back({kCorners[0], kCorners[1], kCorners[2], kCorners[3]});
        return rings;
    }

    std::vector<bool> used(crossings.size(), false);
    for (size_t start = 0; start < crossings.size(); ++start) {
        if (used[start]) continue;
        used[start] = true;
        BinRing ring = crossings[start].segment->points;
        size_t current = start;
        // Each step takes one more piece, so the walk ends within as many steps as there are.
        for (size_t step = 0; step < crossings.size(); ++step) {
            // Along the sides to the nearest piece coming in; the ring's own first piece closes it.
            const double from = crossings[current].exit;
            size_t next = start;
            double nearest = std::numeric_limits<double>::infinity();
            for (size_t c = 0; c < crossings.size(); ++c) {
                if (used[c] && c != start) continue;
                const double distance = anticlockwiseDistance(from, crossings[c].entry);
                if (distance < nearest) {
                    nearest = distance;
                    next = c;
                }
            }
            addCornersPassed(ring, from, nearest);
            if (next == start) break;
            used[next] = true;
            const auto& points = crossings[next].segment->points;
            ring.insert(ring.end(), points.begin(), points.end());
            current = next;
        }
        rings.push_back(std::move(ring));
    }
    return rings;
}

}  // namespace platform
