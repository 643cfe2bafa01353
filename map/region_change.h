#pragma once

#include <optional>

#include "platform/map/geometry.h"
#include "traffic/ksLiveDataManager.h"

// Stored map bounds that can be tested against: four values or more. Anything shorter counts as
// no bounds at all.
bool hasUsableBounds(const std::optional<ksLiveDataManager::Bounds>& bounds);

// Whether `centre` lies outside the box of usable `bounds` [north, south, east, west], the box
// running from (north, west) to (south, east) in map points as the numbers stand: no wrapping at
// the 180th meridian.
bool isOutsideBounds(platform::Coordinate centre, const ksLiveDataManager::Bounds& bounds);
