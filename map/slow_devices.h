#pragma once

#include <string_view>

// True for the hardware models too slow for the map's full limits: they get fewer markers, a
// slower feed and smaller moves. Whole, case-sensitive model identifiers.
bool isSlowDeviceModel(std::string_view modelIdentifier);
