/*
 * Looks a hardware model up in a fixed list by exact comparison, so an unlisted or empty
 * identifier counts as not slow.
 */
#include "map/slow_devices.h"

#include <algorithm>
#include <array>

bool isSlowDeviceModel(std::string_view modelIdentifier) {
    static constexpr std::array<std::string_view, 12> kSlowModels{
        "iPhone1,1", "iPhone1,2", "iPhone2,1", "iPhone3,1", "iPhone3,2", "iPhone3,3",
        "iPod1,1",   "iPod2,1",   "iPod2,2",   "iPod3,1",   "iPod4,1",   "iPad1,1"};
    return std::find(kSlowModels.begin(), kSlowModels.end(), modelIdentifier) != kSlowModels.end();
}
