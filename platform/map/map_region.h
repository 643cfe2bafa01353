#pragma once

#include "platform/map/geometry.h"

// Regions (a centre and spans in degrees) and the map rects they stand for. Pure functions; safe
// on any thread.

namespace platform {

// The longitude in [-180, 180): whole turns are taken off, so 180 becomes -180 and 190 becomes
// -170. NaN stays NaN.
double normalizedLongitude(double longitude);

// A map point's x wrapped onto the world, into [0, kMapWorldSize), as the longitude is by
// normalizedLongitude.
double wrappedMapX(double x);

// A centre a map can take: a latitude within [-90, 90] and any finite longitude, which the map
// normalises.
bool isValidCenter(Coordinate center);

// A region a map can show: a valid centre and finite spans that are not negative.
bool isValidRegion(const CoordinateRegion& region);

// The rect from the region's north-west corner (centre latitude + half the latitude span, centre
// longitude - half the longitude span) to its south-east corner. Latitudes past the projection's
// limit land on the world's edge; longitudes are not wrapped, so a region across the 180th
// meridian gives a rect reaching past the world's east edge, the right way round.
MapRect mapRectForCoordinateRegion(const CoordinateRegion& region);

// The region a rect shows: centred on the coordinate of the rect's middle point (the point at the
// centre of a map view showing the rect), its longitude normalised; spanning the latitudes from
// the rect's north edge to its south edge and the longitudes from its west edge to its east edge.
// Mercator stretches the north of a northern rect, so the centre latitude lies a little north of
// the midpoint of the north and south edges' latitudes.
CoordinateRegion coordinateRegionForMapRect(const MapRect& rect);

}  // namespace platform
