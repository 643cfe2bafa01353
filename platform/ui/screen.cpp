/*
 * Brings the device's scale down to one the screen supports: 1.5 gives 1, 3 gives 2.
 */
#include "platform/ui/screen.h"

#include "platform/foundation/device.h"

namespace platform {

double Screen::scale() {
    return currentDevice().screenScale >= 2.0 ? 2.0 : 1.0;
}

}  // namespace platform
