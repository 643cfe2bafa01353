/*
 * Checks the geometry of a flat Mercator map: which coordinates are valid, how they project to map
 * points and back, and how rects on that plane combine. In map points x grows eastward and y grows
 * southward from the north-west corner of the world. Known points pin the projection down first,
 * since the round trips alone would miss an error that both directions share. The tables are
 * walked with EXPECT macros, so a failing row prints its input and the later rows still run. The
 * tests share nothing but constants and may run in any order.
 */
#include "platform/map/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

constexpr double kW = kMapWorldSize;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Coordinate, ValidityIncludesTheBoundsAndRejectsNonFiniteValues) {
    struct Case {
        Coordinate coordinate;
        bool valid;
    };
    // Validity is wider than what the projection can show: a latitude of 90 is valid here,
    // although the projection clamps it to the world's edge.
    const Case cases[] = {
        {{0.0, 0.0}, true},        {{90.0, 180.0}, true},      {{-90.0, -180.0}, true},
        {{90.000001, 0.0}, false}, {{0.0, 180.000001}, false}, {{0.0, -180.000001}, false},
        {{kNaN, 0.0}, false},      {{0.0, kNaN}, false},       {{kInf, 0.0}, false},
        {{0.0, -kInf}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.coordinate.isValid(), c.valid)
            << c.coordinate.latitude << ", " << c.coordinate.longitude;
    }
}

TEST(Projection, KnownPoints) {
    struct Case {
        Coordinate coordinate;
        MapPoint expected;
    };
    // Each x is (longitude + 180) / 360 of the world's width, so 90 E gives 270 / 360 = 0.75. The
    // limit latitude is the one that makes the world square, which is why it lands exactly on y =
    // 0 and its negative on y = kW.
    const Case cases[] = {
        {{0.0, 0.0}, {kW / 2, kW / 2}},
        {{0.0, -180.0}, {0.0, kW / 2}},
        {{0.0, 180.0}, {kW, kW / 2}},
        {{kMercatorLatitudeLimit, -180.0}, {0.0, 0.0}},
        {{-kMercatorLatitudeLimit, 180.0}, {kW, kW}},
        // ln(tan(pi/4 + phi/2)), worked out apart from the code under test.
        {{45.0, 90.0}, {kW * 0.75, 96562954.31894988}},
        {{51.5, 0.0}, {kW / 2, 89270504.80614245}},
        {{-33.8688, 0.0}, {kW / 2, 161086037.16240326}},
        // Longitude is not wrapped, so a widened bound past the 180th meridian stays east.
        {{0.0, 181.5}, {269553937.06666666, kW / 2}},
    };
    for (const auto& c : cases) {
        const MapPoint p = mapPointForCoordinate(c.coordinate);
        EXPECT_NEAR(p.x, c.expected.x, 1e-6)
            << c.coordinate.latitude << ", " << c.coordinate.longitude;
        EXPECT_NEAR(p.y, c.expected.y, 1e-6)
            << c.coordinate.latitude << ", " << c.coordinate.longitude;
    }
}

TEST(Projection, LatitudeBeyondTheLimitLandsOnTheWorldsEdge) {
    struct Case {
        double latitude;
        double expectedY;
    };
    // The infinities must be clamped before any trigonometry, because the tangent of an infinite
    // angle is NaN. They land on an edge here even though isValid() rejects them.
    const Case cases[] = {{85.1, 0.0}, {90.0, 0.0}, {92.0, 0.0},  {kInf, 0.0},
                          {-85.1, kW}, {-90.0, kW}, {-100.0, kW}, {-kInf, kW}};
    for (const auto& c : cases) {
        EXPECT_NEAR(mapPointForCoordinate({c.latitude, 0.0}).y, c.expectedY, 1e-6) << c.latitude;
    }
}

TEST(Projection, BoundsReachingPastThePoleStillHoldTheirCentre) {
    // Bounds of a region centred at 86 N, widened by a degree: north is 92 degrees. Unclamped, the
    // tangent of 92 degrees would put the north edge far south of the centre.
    const MapPoint northWest = mapPointForCoordinate({92.0, -20.0});
    const MapPoint southEast = mapPointForCoordinate({80.0, 20.0});
    // The height comes from subtracting the two y values, so a north edge projected south of the
    // other corner would make it negative, and a rect of negative size contains nothing.
    const MapRect box{northWest, {southEast.x - northWest.x, southEast.y - northWest.y}};
    EXPECT_TRUE(box.contains(mapPointForCoordinate({84.0, 0.0})));
}

TEST(Projection, NaNGivesNaNInItsOwnAxisAndLiesInNoRect) {
    const MapPoint badLatitude = mapPointForCoordinate({kNaN, 10.0});
    EXPECT_TRUE(std::isnan(badLatitude.y));
    EXPECT_FALSE(std::isnan(badLatitude.x));
    const MapPoint badLongitude = mapPointForCoordinate({10.0, kNaN});
    EXPECT_TRUE(std::isnan(badLongitude.x));
    EXPECT_FALSE(std::isnan(badLongitude.y));
    // Every ordered comparison with NaN is false. A containment check phrased as "not outside"
    // would therefore let these points in; each bound has to be positively met.
    EXPECT_FALSE(MapRect::world().contains(badLatitude));
    EXPECT_FALSE(MapRect::world().contains(badLongitude));

    const Coordinate back = coordinateForMapPoint({kNaN, kNaN});
    EXPECT_TRUE(std::isnan(back.latitude));
    EXPECT_TRUE(std::isnan(back.longitude));
}

TEST(Projection, RoundTripsCoordinatesWithinTheLimit) {
    // Steps of 2.5 and 7.5 are exact in binary, so both loops reach their last value. Latitude
    // stops at 85 because beyond the limit clamping loses the original value and no round trip is
    // possible.
    for (double latitude = -85.0; latitude <= 85.0; latitude += 2.5) {
        for (double longitude = -180.0; longitude <= 180.0; longitude += 7.5) {
            const Coordinate back =
                coordinateForMapPoint(mapPointForCoordinate({latitude, longitude}));
            EXPECT_NEAR(back.latitude, latitude, 1e-9) << latitude << ", " << longitude;
            EXPECT_NEAR(back.longitude, longitude, 1e-9) << latitude << ", " << longitude;
        }
    }
}

TEST(Projection, RoundTripsMapPointsAcrossTheWorld) {
    for (double y = 0.0; y <= kW; y += kW / 16) {
        for (double x = 0.0; x <= kW; x += kW / 16) {
            // The edges are the delicate part. At x = kW the longitude must come back as 180 and
            // not as -180, which would project to x = 0.
            const MapPoint back = mapPointForCoordinate(coordinateForMapPoint({x, y}));
            EXPECT_NEAR(back.x, x, 1e-6) << x << ", " << y;
            EXPECT_NEAR(back.y, y, 1e-6) << x << ", " << y;
        }
    }
}

TEST(Projection, MapPointsOutsideTheWorldStayOutside) {
    // 1.25 worlds across is 1.25 * 360 - 180 = 270 degrees, left unwrapped.
    EXPECT_NEAR(coordinateForMapPoint({kW * 1.25, kW / 2}).longitude, 270.0, 1e-9);
    // The inverse does not clamp as the forward projection does. One world above the top edge
    // gives roughly 89.99 degrees: past the limit, yet short of the pole, which Mercator only
    // approaches.
    const double aboveTheTop = coordinateForMapPoint({0.0, -kW}).latitude;
    EXPECT_GT(aboveTheTop, kMercatorLatitudeLimit);
    EXPECT_LT(aboveTheTop, 90.0);
}

// A 100 x 50 rect at (1000, 2000).
const MapRect kRect{{1000.0, 2000.0}, {100.0, 50.0}};

TEST(MapRect, EdgesAndMidpoints) {
    // Exact equality is fine here, as these whole numbers and their halves have exact double
    // values.
    EXPECT_EQ(kRect.minX(), 1000.0);
    EXPECT_EQ(kRect.midX(), 1050.0);
    EXPECT_EQ(kRect.maxX(), 1100.0);
    EXPECT_EQ(kRect.minY(), 2000.0);
    EXPECT_EQ(kRect.midY(), 2025.0);
    EXPECT_EQ(kRect.maxY(), 2050.0);
    EXPECT_EQ(MapRect::world(), (MapRect{{0.0, 0.0}, {kW, kW}}));
}

TEST(MapRect, NullRect) {
    EXPECT_TRUE(MapRect::null().isNull());
    EXPECT_FALSE(kRect.isNull());
    EXPECT_FALSE(MapRect{}.isNull());  // zero size at the origin is empty, not null
}

TEST(MapRect, ContainsIsHalfOpen) {
    struct Case {
        MapRect rect;
        MapPoint point;
        bool inside;
    };
    // With the west and north edges inside and the other two outside, a point on the border of two
    // adjoining rects belongs to just one of them. It also follows that a rect of zero size does
    // not contain even its own origin.
    const Case cases[] = {
        {kRect, {1050.0, 2025.0}, true},
        {kRect, {1000.0, 2000.0}, true},   // north-west corner
        {kRect, {1100.0, 2025.0}, false},  // east edge belongs to the neighbour
        {kRect, {1050.0, 2050.0}, false},  // south edge belongs to the neighbour
        {kRect, {999.0, 2025.0}, false},
        {MapRect{{1100.0, 2000.0}, {-100.0, 50.0}}, {1050.0, 2025.0}, false},  // negative width
        {MapRect{{1000.0, 2000.0}, {0.0, 0.0}}, {1000.0, 2000.0}, false},
        {MapRect::null(), {kInf, kInf}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rect.contains(c.point), c.inside) << c.point.x << ", " << c.point.y;
    }
}

TEST(MapRect, IntersectsIsClosed) {
    struct Case {
        const char* what;
        MapRect other;
        bool intersects;
    };
    // Closed edges matter for the boxes of straight segments, which have no height or no width: a
    // test demanding an overlap of positive area would drop them. So two rects may intersect
    // without sharing a point that both contain.
    const Case cases[] = {
        {"overlapping", {{1090.0, 2040.0}, {50.0, 50.0}}, true},
        {"inside", {{1010.0, 2010.0}, {10.0, 10.0}}, true},
        {"around", {{0.0, 0.0}, {5000.0, 5000.0}}, true},
        {"touching the east edge", {{1100.0, 2000.0}, {10.0, 10.0}}, true},
        {"box of an east-west segment", {{990.0, 2020.0}, {40.0, 0.0}}, true},
        {"box of a north-south segment", {{1050.0, 1990.0}, {0.0, 20.0}}, true},
        {"beside to the east", {{1100.5, 2000.0}, {10.0, 10.0}}, false},
        {"below", {{1000.0, 2050.5}, {100.0, 10.0}}, false},
        {"null", MapRect::null(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kRect.intersects(c.other), c.intersects) << c.what;
        // The answer must not depend on which rect is asked, including when one of them is null.
        EXPECT_EQ(c.other.intersects(kRect), c.intersects) << c.what << " (swapped)";
    }
}

TEST(MapRect, UnionIsTheBoundingRectAndIgnoresNull) {
    const MapRect other{{900.0, 2040.0}, {50.0, 100.0}};
    // West is min(1000, 900) = 900 and east is max(1100, 950) = 1100, giving a width of 200. South
    // is max(2050, 2140) = 2140, giving a height of 140.
    EXPECT_EQ(kRect.unionWith(other), (MapRect{{900.0, 2000.0}, {200.0, 140.0}}));
    EXPECT_EQ(other.unionWith(kRect), kRect.unionWith(other));
    // Null is the neutral element, so a bounding rect can be accumulated starting from null
    // without dragging in the origin.
    EXPECT_EQ(kRect.unionWith(MapRect::null()), kRect);
    EXPECT_EQ(MapRect::null().unionWith(kRect), kRect);
    EXPECT_TRUE(MapRect::null().unionWith(MapRect::null()).isNull());
}

TEST(MapRect, Inset) {
    struct Case {
        double dx, dy;
        MapRect expected;
    };
    // An inset is taken from both sides, so dx = 10 moves the west edge by 10 and narrows the rect
    // by 20. At 50.5 the width would be 100 - 101 = -1, and one negative axis is enough to make
    // the whole result null.
    const Case cases[] = {
        {10.0, 5.0, {{1010.0, 2005.0}, {80.0, 40.0}}},
        {-10.0, -5.0, {{990.0, 1995.0}, {120.0, 60.0}}},  // grows
        {50.0, 25.0, {{1050.0, 2025.0}, {0.0, 0.0}}},     // shrinks to its midpoint
        {50.5, 0.0, MapRect::null()},                     // width would be negative
        {0.0, 25.5, MapRect::null()},                     // height would be negative
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kRect.inset(c.dx, c.dy), c.expected) << c.dx << ", " << c.dy;
    }
    // Growing null must not turn it into a real rect.
    EXPECT_TRUE(MapRect::null().inset(-10.0, -10.0).isNull());
}

}  // namespace
}  // namespace platform
