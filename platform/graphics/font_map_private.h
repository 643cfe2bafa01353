#pragma once

// Pango glue shared by this layer's .cpp files; never included by a public header.

#include <pango/pango.h>

namespace platform {

// This thread's Pango font map, which sees only the pinned font files (Pango font maps are not
// shared between threads). When those files are missing it logs once and falls back to the
// machine's fonts.
PangoFontMap* pinnedFontMap();

// Applies the fixed rendering options (no hinting, greyscale antialiasing) that keep text the
// same at every scale and on every machine.
void applyPinnedFontOptions(PangoContext* context);

}  // namespace platform
