#include "platform/map/gshhg_shore_rings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace platform {
namespace {

// The signed area of a ring: positive when it runs anticlockwise (north up).
double signedArea(const BinRing& ring) {
    double twice = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const BinPoint& a = ring[i];
        const BinPoint& b = ring[(i + 1) % ring.size()];
        twice += a.east * b.north - b.east * a.north;
    }
    return twice / 2.0;
}

// Whether a point lies inside any of the rings (which do not overlap).
bool inside(const std::vector<BinRing>& rings, BinPoint point) {
    bool in = false;
    for (const BinRing& ring : rings) {
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const BinPoint& a = ring[i];
            const BinPoint& b = ring[j];
            if ((a.north > point.north) != (b.north > point.north) &&
                point.east <
                    (b.east - a.east) * (point.north - a.north) / (b.north - a.north) + a.east) {
                in = !in;
            }
        }
    }
    return in;
}

ShoreSegment piece(int level, BinSide entry, BinSide exit, std::vector<BinPoint> points) {
    return {level, entry, exit, std::move(points)};
}

constexpr BinSide S = BinSide::south;
constexpr BinSide E = BinSide::east;
constexpr BinSide N = BinSide::north;
constexpr BinSide W = BinSide::west;
constexpr BinSide none = BinSide::none;

TEST(ShoreRingsTest, JoinsThePiecesAlongTheSidesWithTheInsideOnTheLeft) {
    const struct Case {
        const char* name;
        ShoreBinData bin;
        int level;
        size_t rings;
        double area;                // of all of them, each anticlockwise
        std::vector<BinPoint> in;   // points inside the level's polygons
        std::vector<BinPoint> out;  // and outside them
    } cases[] = {
        {"a bin no shoreline crosses, its corner on land",
         {{1, 1, 1, 1}, {}},
         1,
         1,
         1.0,
         {{0.5, 0.5}},
         {}},
        {"a bin no shoreline crosses, at sea", {{0, 0, 0, 0}, {}}, 1, 0, 0.0, {}, {{0.5, 0.5}}},
        {"a land bin has no lake", {{1, 1, 1, 1}, {}}, 2, 0, 0.0, {}, {{0.5, 0.5}}},
        {"a coast cutting off the south-west corner, land to the north-east",
         {{0, 1, 1, 1}, {piece(1, W, S, {{0, 0.5}, {0.5, 0}})}},
         1,
         1,
         0.875,
         {{0.9, 0.9}, {0.1, 0.9}, {0.9, 0.1}},
         {{0.1, 0.1}}},
        {"the same coast run the other way: land in the corner",
         {{1, 0, 0, 0}, {piece(1, S, W, {{0.5, 0}, {0, 0.5}})}},
         1,
         1,
         0.125,
         {{0.1, 0.1}},
         {{0.9, 0.9}}},
        {"a strait between two coasts: two rings",
         {{1, 1, 1, 1},
          {piece(1, E, W, {{1, 0.3}, {0.5, 0.25}, {0, 0.3}}),
           piece(1, W, E, {{0, 0.7}, {1, 0.7}})}},
         1,
         2,
         0.575,
         {{0.5, 0.1}, {0.5, 0.9}},
         {{0.5, 0.5}}},
        {"a peninsula entering and leaving by the same side",
         {{0, 0, 0, 0}, {piece(1, S, S, {{0.6, 0}, {0.5, 0.5}, {0.4, 0}})}},
         1,
         1,
         0.05,
         {{0.5, 0.1}},
         {{0.2, 0.1}, {0.8, 0.1}}},
        {"a coast leaving exactly at a corner",
         {{0, 1, 1, 0}, {piece(1, W, S, {{0, 1}, {0.5, 0.5}, {1, 0}})}},
         1,
         1,
         0.5,
         {{0.9, 0.9}},
         {{0.1, 0.1}}},
        {"an island inside the bin, at sea",
         {{0, 0, 0, 0}, {piece(1, none, none, {{0.2, 0.2}, {0.4, 0.2}, {0.4, 0.4}, {0.2, 0.4}})}},
         1,
         1,
         0.04,
         {{0.3, 0.3}},
         {{0.6, 0.6}}},
        // Lakes are run clockwise, land on the left; their inside is the water.
        {"a lake inside a land bin",
         {{1, 1, 1, 1}, {piece(2, none, none, {{0.2, 0.2}, {0.2, 0.4}, {0.4, 0.4}, {0.4, 0.2}})}},
         2,
         1,
         0.04,
         {{0.3, 0.3}},
         {{0.6, 0.6}}},
        {"a lake reaching in from the east side",
         {{1, 1, 1, 1}, {piece(2, E, E, {{1, 0.4}, {0.5, 0.5}, {1, 0.6}})}},
         2,
         1,
         0.05,
         {{0.9, 0.5}},
         {{0.3, 0.5}}},
        {"the land around that lake is the whole bin: the lake is painted over it",
         {{1, 1, 1, 1}, {piece(2, E, E, {{1, 0.4}, {0.5, 0.5}, {1, 0.6}})}},
         1,
         1,
         1.0,
         {{0.3, 0.5}},
         {}},
        {"a level other than the one asked for is left out",
         {{0, 0, 0, 0}, {piece(3, none, none, {{0.2, 0.2}, {0.4, 0.2}, {0.4, 0.4}})}},
         1,
         0,
         0.0,
         {},
         {{0.3, 0.25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rings = shoreRings(c.bin, c.level);
        ASSERT_EQ(rings.size(), c.rings);
        double area = 0.0;
        for (const BinRing& ring : rings) {
            EXPECT_GT(signedArea(ring), 0.0) << "anticlockwise";
            area += signedArea(ring);
        }
        EXPECT_NEAR(area, c.area, 1e-9);
        for (const BinPoint p : c.in)
            EXPECT_TRUE(inside(rings, p)) << p.east << ", " << p.north;
        for (const BinPoint p : c.out)
            EXPECT_FALSE(inside(rings, p)) << p.east << ", " << p.north;
    }
}

// A wide reach of a river crossing the bin, its south-west corner in the river, and a lake
// inside the bin: the two kinds of lake come apart, and the corner does not make the bin a lake.
TEST(ShoreRingsTest, KeepsTheRiverLakesApartFromTheOtherLakes) {
    ShoreSegment river = piece(2, W, S, {{0, 0.5}, {0.5, 0}});
    river.riverLake = true;
    const ShoreSegment lake =
        piece(2, none, none, {{0.6, 0.6}, {0.6, 0.8}, {0.8, 0.8}, {0.8, 0.6}});
    const struct {
        const char* name;
        std::vector<ShoreSegment> segments;
        bool riverLakes;
        size_t rings;
        double area;
    } cases[] = {
        {"the river", {river, lake}, true, 1, 0.125},
        {"the lake", {river, lake}, false, 1, 0.04},
        {"no lake but the river", {river}, false, 0, 0.0},
        {"no river", {lake}, true, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rings = shoreRings({{2, 1, 1, 1}, c.segments}, 2, c.riverLakes);
        ASSERT_EQ(rings.size(), c.rings);
        double area = 0.0;
        for (const BinRing& ring : rings)
            area += signedArea(ring);
        EXPECT_NEAR(area, c.area, 1e-9);
    }
    // The land round both is the whole bin.
    EXPECT_EQ(shoreRings({{2, 1, 1, 1}, {river, lake}}, 1).size(), 1u);
}

// Two coasts whose pieces come in an order unlike the walk's: each ring still takes the piece
// nearest along the sides, so the rings neither cross nor swap their pieces.
TEST(ShoreRingsTest, TakesTheNearestPieceAlongTheSidesWhateverTheirOrder) {
    ShoreBinData bin{{0, 0, 0, 0},
                     {piece(1, S, S, {{0.8, 0}, {0.7, 0.2}, {0.6, 0}}),
                      piece(1, S, S, {{0.3, 0}, {0.2, 0.2}, {0.1, 0}}),
                      piece(1, N, N, {{0.4, 1}, {0.5, 0.8}, {0.6, 1}})}};
    const auto rings = shoreRings(bin, 1);
    ASSERT_EQ(rings.size(), 3u);
    for (const BinRing& ring : rings)
        EXPECT_EQ(ring.size(), 3u);
    EXPECT_TRUE(inside(rings, {0.7, 0.05}));
    EXPECT_TRUE(inside(rings, {0.2, 0.05}));
    EXPECT_TRUE(inside(rings, {0.5, 0.95}));
    EXPECT_FALSE(inside(rings, {0.45, 0.05}));
}

}  // namespace
}  // namespace platform
