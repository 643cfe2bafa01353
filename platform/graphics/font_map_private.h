#pragma once

// Pango glue shared by this layer's .cpp files; never included by a public header.

#include <pango/pango.h>

#include <memory>

namespace platform {

struct GObjectDeleter {
    void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

// This thread's Pango font map, which sees only the pinned font files (Pango font maps are not
// shared between threads). When those files are missing it logs once and falls back to the
// machine's fonts.
PangoFontMap* pinnedFontMap();

// Applies the fixed rendering options (no hinting, greyscale antialiasing) that keep text the
// same at every scale and on every machine.
void applyPinnedFontOptions(PangoContext* context);

// A new context on this thread's pinned font map, with the fixed rendering options.
GObjectPtr<PangoContext> makePinnedContext();

}  // namespace platform
