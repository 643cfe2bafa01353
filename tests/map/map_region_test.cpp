/*
 * Checks the arithmetic that links coordinates, regions, map rects and the framing of a map on
 * screen. The first tests cover longitude wrapping, region validity and the conversion between
 * regions and rects. The later ones build on these: a region is fitted to a phone-sized view, and
 * the resulting framing is normalised, zoomed about an anchor and used to convert between view
 * points and map points. All of it is pure calculation on tables of cases, with no map view
 * involved.
 */
#include "platform/map/map_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/map/map_view_framing.h"

namespace platform {
namespace {

constexpr double kW = kMapWorldSize;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The view size for the framing tests. Being half as tall again as it is wide, it decides which
// span limits the zoom.
constexpr Size kPhone{320, 480};

// The range includes -180 and leaves out 180, so the meridian has one spelling: 540 less a full
// turn is 180, which becomes -180.
TEST(Longitude, NormalisesIntoTheHalfOpenTurn) {
    struct Case {
        double longitude;
        double expected;
    };
    const Case cases[] = {
        {0.0, 0.0},      {179.5, 179.5},  {180.0, -180.0}, {-180.0, -180.0}, {190.0, -170.0},
        {-190.0, 170.0}, {540.0, -180.0}, {-359.5, 0.5},   {725.0, 5.0},     {-180.5, 179.5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(normalizedLongitude(c.longitude), c.expected) << c.longitude;
    }
    EXPECT_TRUE(std::isnan(normalizedLongitude(kNaN)));
    // Map x follows the same rule: from 0 up to, but not including, the world's width.
    EXPECT_DOUBLE_EQ(wrappedMapX(kW + 10.0), 10.0);
    EXPECT_DOUBLE_EQ(wrappedMapX(-10.0), kW - 10.0);
    EXPECT_DOUBLE_EQ(wrappedMapX(kW), 0.0);
    // Just west of the edge: the wrapped value would round up to the world's width itself.
    EXPECT_EQ(wrappedMapX(-1e-9), 0.0);
}

// Any finite longitude passes, even 400, since it can be normalised later. Latitude may reach 90
// inclusive, beyond what the projection can show; fitting clamps it. Zero spans are valid and lead
// to the closest zoom.
TEST(Region, ValidityNeedsAFiniteCentreOnTheGlobeAndSpansThatAreNotNegative) {
    struct Case {
        CoordinateRegion region;
        bool valid;
    };
    const Case cases[] = {
        {{{0, 0}, {0, 0}}, true},     {{{90, 0}, {1, 1}}, true},    {{{-90, 400}, {1, 1}}, true},
        {{{90.1, 0}, {1, 1}}, false}, {{{kNaN, 0}, {1, 1}}, false}, {{{0, kInf}, {1, 1}}, false},
        {{{0, 0}, {-0.5, 1}}, false}, {{{0, 0}, {1, kNaN}}, false}, {{{0, 0}, {kInf, 1}}, false},
    };
    for (const auto& c : cases) {
        const auto& [center, span] = c.region;
        EXPECT_EQ(isValidRegion(c.region), c.valid)
            << center.latitude << ", " << center.longitude << " / " << span.latitudeDelta << ", "
            << span.longitudeDelta;
    }
}

// A region's rect runs between its projected corners; the region of that rect has the same spans
// and longitude, and its centre is the coordinate of the rect's middle.
TEST(Region, ConvertsToAndFromAMapRect) {
    const CoordinateRegion cases[] = {
        {{0.0, 0.0}, {10.0, 10.0}},
        {{51.5, -0.1}, {1.5, 1.5}},
        {{-33.9, 151.2}, {2.0, 3.0}},
        {{70.0, 20.0}, {20.0, 5.0}},
        // Across the 180th meridian: the rect reaches past the world's east edge.
        {{50.0, 179.5}, {2.0, 2.0}},
    };
    for (const auto& region : cases) {
        SCOPED_TRACE(testing::Message()
                     << region.center.latitude << ", " << region.center.longitude);
        const auto& [center, span] = region;
        const MapRect rect = mapRectForCoordinateRegion(region);
        // The corners are projected without normalising their longitudes. For the case at 179.5
        // the east corner is 180.5, which has to land past the world's edge; wrapped, it would be
        // a whole world away from the rect's.
        const MapPoint northWest = mapPointForCoordinate(
            {center.latitude + span.latitudeDelta / 2, center.longitude - span.longitudeDelta / 2});
        const MapPoint southEast = mapPointForCoordinate(
            {center.latitude - span.latitudeDelta / 2, center.longitude + span.longitudeDelta / 2});
        // The origin is the projected corner itself, so it must match exactly. The far edges are
        // origin plus size and may carry rounding, hence the tolerance in map points.
        EXPECT_DOUBLE_EQ(rect.minX(), northWest.x);
        EXPECT_DOUBLE_EQ(rect.minY(), northWest.y);
        EXPECT_NEAR(rect.maxX(), southEast.x, 1e-6);
        EXPECT_NEAR(rect.maxY(), southEast.y, 1e-6);

        // The way back keeps the spans, but not the centre latitude: that is the middle of the
        // rect in map points.
        const CoordinateRegion back = coordinateRegionForMapRect(rect);
        EXPECT_NEAR(back.span.latitudeDelta, span.latitudeDelta, 1e-9);
        EXPECT_NEAR(back.span.longitudeDelta, span.longitudeDelta, 1e-9);
        EXPECT_NEAR(back.center.longitude, center.longitude, 1e-9);
        const Coordinate middle = coordinateForMapPoint({rect.midX(), rect.midY()});
        EXPECT_DOUBLE_EQ(back.center.latitude, middle.latitude);
        // Mercator stretches the poleward half of the rect, so the centre leans toward the pole.
        EXPECT_GE(std::abs(back.center.latitude), std::abs(center.latitude) - 1e-9);
    }
}

TEST(Region, OfAMapRectHasItsCentreLongitudeNormalised) {
    const double degree = kW / 360.0;
    // Starts one degree before the east edge and is four wide, from 179 to 183. Its middle is 181,
    // which normalises to -179.
    const MapRect pastTheEastEdge{{kW - degree, kW / 2 - degree}, {4 * degree, 2 * degree}};
    const CoordinateRegion region = coordinateRegionForMapRect(pastTheEastEdge);
    EXPECT_NEAR(region.center.longitude, -179.0, 1e-9);
    EXPECT_NEAR(region.span.longitudeDelta, 4.0, 1e-9);

    const CoordinateRegion world = coordinateRegionForMapRect(MapRect::world());
    EXPECT_NEAR(world.center.latitude, 0.0, 1e-9);
    EXPECT_NEAR(world.center.longitude, 0.0, 1e-9);
    // The projection ends short of the poles, so the world's rect spans twice its latitude limit
    // and not 180 degrees.
    EXPECT_NEAR(world.span.latitudeDelta, 2 * kMercatorLatitudeLimit, 1e-9);
    EXPECT_NEAR(world.span.longitudeDelta, 360.0, 1e-9);
}

// The region a fitted framing shows on the phone's screen.
CoordinateRegion shownRegion(const MapFraming& framing) {
    return coordinateRegionForMapRect(framing.visibleRect(kPhone));
}

// Fitting picks the closest zoom at which both spans fit, within the zoom limits. Each case names
// the constraint that decides it, and the switch below checks that one for equality and the other
// span only for being covered.
TEST(Fitting, ShowsAtLeastTheSpansCentredOnTheCentreWithSquarePixels) {
    // What sets the zoom: one of the two spans, the limit on zooming in, or the world's width as
    // the limit on zooming out.
    enum class Binds { longitude, latitude, closestZoom, worldWidth };
    struct Case {
        CoordinateRegion region;
        Coordinate expectedCenter;
        Binds binds;
    };
    const Case cases[] = {
        // The screen is taller than wide: equal spans near the equator fill its width.
        {{{0, 0}, {10, 10}}, {0, 0}, Binds::longitude},
        {{{5, -0.1}, {1.5, 1.5}}, {5, -0.1}, Binds::longitude},
        // Farther north a degree of latitude takes more of the map than one of longitude.
        {{{51.5, -0.1}, {1.5, 1.5}}, {51.5, -0.1}, Binds::latitude},
        {{{-33.9, 151.2}, {20, 2}}, {-33.9, 151.2}, Binds::latitude},
        {{{70, 20}, {10, 2}}, {70, 20}, Binds::latitude},
        // Longitudes are normalised, latitudes clamped to the projection's limit.
        {{{10, 190}, {1, 1}}, {10, -170}, Binds::longitude},
        {{{10, 180}, {1, 1}}, {10, -180}, Binds::longitude},
        {{{-10, -540}, {1, 1}}, {-10, -180}, Binds::longitude},
        {{{89, 0}, {1, 1}}, {kMercatorLatitudeLimit, 0}, Binds::latitude},
        // The zoom limits.
        {{{45, 45}, {0, 0}}, {45, 45}, Binds::closestZoom},
        {{{0, 0}, {10, 400}}, {0, 0}, Binds::worldWidth},
    };
    for (const auto& c : cases) {
        const auto& [center, span] = c.region;
        SCOPED_TRACE(testing::Message() << center.latitude << ", " << center.longitude << " / "
                                        << span.latitudeDelta << ", " << span.longitudeDelta);
        const MapFraming framing = MapFraming::fitting(c.region, kPhone);
        const MapRect shown = framing.visibleRect(kPhone);
        // The rect shown has the view's proportions, so a point covers as many map points across
        // as down.
        EXPECT_NEAR(shown.size.width / shown.size.height, kPhone.width / kPhone.height, 1e-12);

        const CoordinateRegion region = shownRegion(framing);
        EXPECT_NEAR(region.center.latitude, c.expectedCenter.latitude, 1e-9);
        EXPECT_NEAR(region.center.longitude, c.expectedCenter.longitude, 1e-9);

        // The spans count from the centre the map takes.
        const double latitude = c.expectedCenter.latitude;
        // Longitude 0 will do, because only the y values are compared. As an example of what
        // binds, 1.5 degrees of latitude at 51.5 take about as much map as 2.4 of longitude; on a
        // view 1.5 times as tall as wide that needs about 1.6 degrees of width, more than the 1.5
        // asked for.
        const MapPoint north = mapPointForCoordinate({latitude + span.latitudeDelta / 2, 0});
        const MapPoint south = mapPointForCoordinate({latitude - span.latitudeDelta / 2, 0});
        switch (c.binds) {
            case Binds::longitude:
                // The width is filled exactly, while the height shows at least the latitude span
                // and usually more.
                EXPECT_NEAR(region.span.longitudeDelta, span.longitudeDelta, 1e-9);
                EXPECT_LE(shown.minY(), north.y + 1e-6);
                EXPECT_GE(shown.maxY(), south.y - 1e-6);
                break;
            case Binds::latitude:
                // The farther of the two edges lies on the view's edge, the other inside.
                EXPECT_GE(region.span.longitudeDelta, span.longitudeDelta);
                // Each difference is the room left inside an edge of the view. Mercator gives the
                // poleward half of the span more height, so that edge touches first and the
                // smaller difference is zero.
                EXPECT_NEAR(std::min(north.y - shown.minY(), shown.maxY() - south.y), 0.0, 1e-6);
                EXPECT_GE(north.y - shown.minY(), -1e-6);
                EXPECT_GE(shown.maxY() - south.y, -1e-6);
                break;
            case Binds::closestZoom:
                EXPECT_DOUBLE_EQ(framing.mapPointsPerPoint, MapFraming::kClosestMapPointsPerPoint);
                break;
            case Binds::worldWidth:
                // The 400 degrees asked for cannot be shown: the view stops at one full world
                // across.
                EXPECT_NEAR(shown.size.width, kW, 1e-6);
                break;
        }
    }
}

TEST(Framing, NormalisingWrapsTheCentreAndKeepsTheZoomWithinItsLimits) {
    struct Case {
        MapFraming framing;
        MapFraming expected;
    };
    // The farthest zoom puts exactly one world across the width of the view.
    const double farthest = kW / kPhone.width;
    // The x of the centre wraps around, so kW + 5 becomes 5. The y is clamped, since the map does
    // not continue past its top and bottom: -50 becomes 0 and kW + 50 becomes kW.
    const Case cases[] = {
        {{{kW / 2, kW / 2}, 100}, {{kW / 2, kW / 2}, 100}},
        {{{kW + 5, 10}, 100}, {{5, 10}, 100}},
        {{{-5, 10}, 100}, {{kW - 5, 10}, 100}},
        {{{10, -50}, 100}, {{10, 0}, 100}},
        {{{10, kW + 50}, 100}, {{10, kW}, 100}},
        {{{10, 10}, 0.25}, {{10, 10}, MapFraming::kClosestMapPointsPerPoint}},
        {{{10, 10}, 2 * farthest}, {{10, 10}, farthest}},
    };
    for (const auto& c : cases) {
        const MapFraming normalized = c.framing.normalized(kPhone);
        EXPECT_DOUBLE_EQ(normalized.center.x, c.expected.center.x) << c.framing.center.x;
        EXPECT_DOUBLE_EQ(normalized.center.y, c.expected.center.y) << c.framing.center.y;
        EXPECT_DOUBLE_EQ(normalized.mapPointsPerPoint, c.expected.mapPointsPerPoint);
    }
}

// The centre has to move for the anchor to stay put. At {100, 100} the anchor is 60 points left of
// the middle, which is 60000 map points at zoom 1000 and 30000 at 500, so the centre shifts 30000
// to the west.
TEST(Framing, ZoomKeepsTheMapPointUnderTheAnchor) {
    const MapFraming framing{{kW / 2, kW / 3}, 1000};
    struct Case {
        double factor;
        Point anchor;
        double expectedZoom;
    };
    const Case cases[] = {
        {2.0, {100, 100}, 500},
        {0.5, {300, 20}, 2000},
        {1.0, {0, 0}, 1000},
        {1e6, {50, 400}, MapFraming::kClosestMapPointsPerPoint},
    };
    for (const auto& c : cases) {
        const MapFraming zoomed = framing.zoomed(c.factor, c.anchor, kPhone);
        // The zoom is divided by the factor, then limited. The factor of a million runs into the
        // limit, and the anchor must still hold at the zoom actually reached.
        EXPECT_DOUBLE_EQ(zoomed.mapPointsPerPoint, c.expectedZoom) << c.factor;
        const MapPoint before = framing.mapPoint(c.anchor, kPhone);
        const MapPoint after = zoomed.mapPoint(c.anchor, kPhone);
        EXPECT_NEAR(after.x, before.x, 1e-6) << c.factor;
        EXPECT_NEAR(after.y, before.y, 1e-6) << c.factor;
    }
    // A factor that makes no sense leaves the framing exactly as it was.
    EXPECT_EQ(framing.zoomed(0.0, {10, 10}, kPhone), framing);
    EXPECT_EQ(framing.zoomed(kNaN, {10, 10}, kPhone), framing);
}

TEST(Framing, ViewPointsOfMapPointsTakeTheWorldCopyNearestTheCentre) {
    const double degree = kW / 360.0;
    // Centred half a degree west of the 180th meridian, 320 points wide for 4 degrees.
    const MapFraming framing{{kW - degree / 2, kW / 2}, 4 * degree / kPhone.width};
    // At 80 points a degree, longitude -179.5 lies one degree east of the centre at 179.5, so 80
    // points right of the middle. Without choosing the nearest copy it would be 359 degrees to the
    // west.
    const Point justEast = framing.viewPoint({degree / 2, kW / 2}, kPhone);
    EXPECT_NEAR(justEast.x, 160 + 80, 1e-9);
    EXPECT_NEAR(justEast.y, 240, 1e-9);
    // The same place given one world further east must give the same view point.
    const Point aWorldAway = framing.viewPoint({kW + degree / 2, kW / 2}, kPhone);
    EXPECT_NEAR(aWorldAway.x, justEast.x, 1e-9);
    for (const Point point : {Point{0, 0}, Point{320, 480}, Point{17.5, 300.25}}) {
        const Point back = framing.viewPoint(framing.mapPoint(point, kPhone), kPhone);
        EXPECT_NEAR(back.x, point.x, 1e-9);
        EXPECT_NEAR(back.y, point.y, 1e-9);
    }
}

}  // namespace
}  // namespace platform
