#pragma once

#include <optional>

#include "platform/graphics/image.h"
#include "platform/ui/bar_button_item.h"

namespace platform {

// The white picture a toolbar shows for a system item, 20 x 20 points at `scale`; nothing for
// the spaces and the items shown as titles.
std::optional<Image> glyphForSystemItem(BarButtonSystemItem item, double scale);

}  // namespace platform
