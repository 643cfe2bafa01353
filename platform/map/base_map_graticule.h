#pragma once

#include "platform/map/base_map_viewport.h"

namespace platform {

class DrawingContext;
struct Color;

// The spacing, in degrees, of the graticule over a view spanning `longitudeSpan` degrees from
// west to east: 10 at world zoom, and finer (5, 2, 1, 0.5, ...) as the view closes in, so that a
// handful of meridians cross the view.
double graticuleStep(double longitudeSpan);

// Strokes the meridians and parallels the viewport shows in `color`, one pixel wide and on pixel
// centres, so that they stay crisp and light.
void drawGraticule(DrawingContext& context, const BaseMapViewport& viewport, Color color);

}  // namespace platform
