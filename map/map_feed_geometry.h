#pragma once

#include "platform/map/geometry.h"

class ksMapView;

// Screen distances on the visible map turned into map points, so that the boxes the map screen
// works with follow the current zoom.

// The map size of a box of `points` x `points` screen points, measured at the view's top-left
// corner.
platform::MapSize pointBoxMapSize(const ksMapView& map, double points);

// The visible rect grown on every side by 100 screen points: the area whose aircraft get their
// positions brought up to date.
platform::MapRect nearArea(const ksMapView& map);

// The overlap box around a map point: kOverlapBoxPoints screen points a side, centred on it.
platform::MapRect overlapBox(const ksMapView& map, platform::MapPoint centre);
