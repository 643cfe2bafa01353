#pragma once

#include <vector>

// Map geometry: coordinates in degrees, and the flat world of map points onto which the map
// projects them (spherical Mercator, 2^28 map points on a side). Plain values and pure functions;
// safe on any thread.

namespace platform {

// A position in degrees. Longitude grows eastward, latitude northward.
struct Coordinate {
    double latitude = 0.0;
    double longitude = 0.0;

    // Latitude within [-90, 90] and longitude within [-180, 180], bounds included. NaN and the
    // infinities fail.
    bool isValid() const;

    bool operator==(const Coordinate&) const = default;
};

// The coordinate that stands for "no location" (latitude and longitude -180): not valid.
inline constexpr Coordinate kInvalidCoordinate{-180.0, -180.0};

struct CoordinateSpan {
    double latitudeDelta = 0.0;   // degrees, north to south
    double longitudeDelta = 0.0;  // degrees, west to east
    bool operator==(const CoordinateSpan&) const = default;
};

struct CoordinateRegion {
    Coordinate center;
    CoordinateSpan span;
    bool operator==(const CoordinateRegion&) const = default;
};

// Map points: x grows eastward from the 180th meridian, y southward from the northern edge of the
// projection.
struct MapPoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const MapPoint&) const = default;
};

struct MapSize {
    double width = 0.0;
    double height = 0.0;
    bool operator==(const MapSize&) const = default;
};

// An axis-aligned rect of map points. Its extent is [minX, maxX) x [minY, maxY) taken as given:
// nothing normalises a negative size, and such a rect contains no point.
struct MapRect {
    MapPoint origin;
    MapSize size;

    // The rect that stands for "no rect" (origin at infinity, size zero): unions ignore it, and it
    // contains and intersects nothing.
    static MapRect null();
    // The whole projected world.
    static MapRect world();

    bool isNull() const;

    double minX() const { return origin.x; }
    double midX() const { return origin.x + size.width / 2.0; }
    double maxX() const { return origin.x + size.width; }
    double minY() const { return origin.y; }
    double midY() const { return origin.y + size.height / 2.0; }
    double maxY() const { return origin.y + size.height; }

    // Half-open: the west and north edges belong to the rect, the east and south edges to its
    // neighbours, so a point on a grid line is counted in one cell only.
    bool contains(MapPoint point) const;

    // Closed: rects that only touch along an edge intersect, and so does a rect of zero width or
    // height (the box of a north-south or east-west segment) lying inside the other.
    bool intersects(const MapRect& other) const;

    // The smallest rect holding both; the null rect is ignored.
    MapRect unionWith(const MapRect& other) const;

    // Moves every edge inward by dx (west and east) and dy (north and south); negative values
    // grow the rect. The null rect when a side would become negative, or when this one is null.
    MapRect inset(double dx, double dy) const;

    bool operator==(const MapRect&) const = default;
};

// Map points along one side of the world: 2^28.
inline constexpr double kMapWorldSize = 268435456.0;

// The latitude at which the projection meets the top (and, negated) the bottom edge of the world:
// atan(sinh(pi)) in degrees.
inline constexpr double kMercatorLatitudeLimit = 85.0511287798066;

// Spherical Mercator projection onto the map-point world. Latitude is clamped to
// +-kMercatorLatitudeLimit, so a latitude beyond it (a widened bound north of the pole, say) lands
// on the world's edge rather than folding back. Longitude is not wrapped: 190 degrees lies past the
// east edge, which keeps boxes that straddle the 180th meridian the right way round. A NaN
// latitude or longitude gives NaN in that axis, a point that no rect contains.
MapPoint mapPointForCoordinate(Coordinate coordinate);

// The x offsets, whole multiples of kMapWorldSize, of the copies of the world that `rect`
// overlaps, west to east: 0 alone for a rect within the world, -kMapWorldSize too for one
// reaching west of the 180th meridian, kMapWorldSize for one reaching east of it.
std::vector<double> worldOffsetsMeeting(const MapRect& rect);

// The inverse projection. Points above or below the world give latitudes short of +-90 degrees;
// x is not wrapped, so a point east of the world has a longitude past 180 degrees.
Coordinate coordinateForMapPoint(MapPoint point);

}  // namespace platform
