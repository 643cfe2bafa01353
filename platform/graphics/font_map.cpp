#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <string>

#include "platform/foundation/log.h"
#include "platform/graphics/font_map_private.h"
#include "platform/graphics/fonts.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_ADDRESS_SANITIZER 1  // Clang's way of saying so
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(KX_ADDRESS_SANITIZER)
// The pinned configuration lives for the whole run, and Pango and Cairo keep fontconfig patterns
// in caches until the process ends. Fontconfig holds the parts of a pattern at offsets from it
// rather than behind pointers, so LeakSanitizer takes that memory for lost.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace platform {
namespace {

// A fontconfig configuration holding only the pinned files, made once and kept for the whole
// run; nullptr when a file is missing.
FcConfig* pinnedConfig() {
    static FcConfig* const config = [] {
        FcConfig* made = FcConfigCreate();
        for (std::string_view file : kPinnedFontFiles) {
            const std::string path = std::string(kPinnedFontFolder) + "/" + std::string(file);
            if (!FcConfigAppFontAddFile(made, reinterpret_cast<const FcChar8*>(path.c_str()))) {
                log("Fonts: cannot load \"" + path + "\"; text uses the machine's fonts");
                FcConfigDestroy(made);
                return static_cast<FcConfig*>(nullptr);
            }
        }
        return made;
    }();
    return config;
}

// A Pango Cairo font map of the FreeType type is a fontconfig font map.
PangoFcFontMap* fontconfigMap(PangoFontMap* map) {
    return reinterpret_cast<PangoFcFontMap*>(map);
}

struct ThreadFontMap {
    PangoFontMap* map = nullptr;
    ~ThreadFontMap() {
        if (map) g_object_unref(map);
    }
};

}  // namespace

PangoFontMap* pinnedFontMap() {
    thread_local ThreadFontMap holder;
    if (!holder.map) {
        holder.map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (FcConfig* config = pinnedConfig()) {
            pango_fc_font_map_set_config(fontconfigMap(holder.map), config);
        }
    }
    return holder.map;
}

void applyPinnedFontOptions(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    // Unrounded glyph positions keep text the same width at every scale.
    pango_context_set_round_glyph_positions(context, FALSE);
    cairo_font_options_destroy(options);
}

GObjectPtr<PangoContext> makePinnedContext() {
    GObjectPtr<PangoContext> context(pango_font_map_create_context(pinnedFontMap()));
    applyPinnedFontOptions(context.get());
    return context;
}

}  // namespace platform
