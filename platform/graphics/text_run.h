#pragma once

#include <string_view>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace platform {

class DrawingContext;

// A face of the pinned font (see fonts.h) at a size in points, for text that is laid out
// elsewhere and placed here a run at a time, such as the lines of a web page.
struct RunFont {
    double pointSize = 16.0;
    bool bold = false;
    bool italic = false;
    bool operator==(const RunFont&) const = default;
};

// How a face stands on its baseline, in points: the ascent above it, the descent below it, the
// distance between baselines of lines set solid, and the height of a lower-case "x".
struct RunFontMetrics {
    double ascent = 0;
    double descent = 0;
    double lineHeight = 0;
    double xHeight = 0;
};

RunFontMetrics metricsOf(const RunFont& font);

// The advance width of `text` set on one line, in points.
double measureRun(std::string_view text, const RunFont& font);

// Draws `text` on one line with its baseline starting at `baselineStart`.
void drawRun(DrawingContext& context, std::string_view text, const RunFont& font,
             Point baselineStart, Color color);

}  // namespace platform
