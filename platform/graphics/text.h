#pragma once

#include <string>
#include <string_view>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace platform {

class DrawingContext;

// A font by the phone's name (mapped onto the pinned font, see fonts.h) and a size in points.
struct TextStyle {
    std::string fontName = "Helvetica";
    double pointSize = 17.0;
    bool operator==(const TextStyle&) const = default;
};

enum class TextAlignment { left, center, right };

// How text is laid out in a width: wrapped at word boundaries into at most `maxLines` lines
// (0: as many as needed), the last line ending in an ellipsis when the text does not fit.
struct TextLayout {
    TextStyle style;
    TextAlignment alignment = TextAlignment::left;
    int maxLines = 1;
};

// The size the text takes laid out within `maxWidth` points (0: no limit, one line per line of
// the text).
Size measureText(std::string_view text, const TextLayout& layout, double maxWidth = 0.0);

// Draws the text laid out within the frame's width, from the frame's top edge, in `color`. Text
// beyond the frame's bottom edge is not clipped.
void drawText(DrawingContext& context, std::string_view text, const TextLayout& layout,
              const Rect& frame, Color color);

}  // namespace platform
