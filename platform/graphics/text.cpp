#include "platform/graphics/text.h"

#include <pango/pangocairo.h>

#include <memory>

#include "platform/graphics/cairo_private.h"
#include "platform/graphics/font_map_private.h"
#include "platform/graphics/fonts.h"

namespace platform {
namespace {

PangoAlignment pangoAlignment(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::center:
            return PANGO_ALIGN_CENTER;
        case TextAlignment::right:
            return PANGO_ALIGN_RIGHT;
        case TextAlignment::left:
            break;
    }
    return PANGO_ALIGN_LEFT;
}

int pangoUnits(double points) {
    return static_cast<int>(points * PANGO_SCALE);
}

GObjectPtr<PangoLayout> makeLayout(PangoContext* context, std::string_view text,
                                   const TextLayout& layout, double width) {
    GObjectPtr<PangoLayout> made(pango_layout_new(context));
    pango_layout_set_text(made.get(), text.data(), static_cast<int>(text.size()));

    const FontFace face = fontFaceFor(layout.style.fontName);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, face.family.c_str());
    pango_font_description_set_weight(font, face.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // Absolute: one point of the phone's font size is one unit of the drawing space.
    pango_font_description_set_absolute_size(font, layout.style.pointSize * PANGO_SCALE);
    pango_layout_set_font_description(made.get(), font);
    pango_font_description_free(font);

    if (width > 0.0) {
        pango_layout_set_width(made.get(), pangoUnits(width));
        pango_layout_set_wrap(made.get(), PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(made.get(), pangoAlignment(layout.alignment));
        if (layout.maxLines > 0) {
            pango_layout_set_ellipsize(made.get(), PANGO_ELLIPSIZE_END);
            pango_layout_set_height(made.get(), -layout.maxLines);  // negative: a line count
        }
    }
    return made;
}

}  // namespace

Size measureText(std::string_view text, const TextLayout& layout, double maxWidth) {
    thread_local const GObjectPtr<PangoContext> context = makePinnedContext();
    const auto made = makeLayout(context.get(), text, layout, maxWidth);
    PangoRectangle logical;
    pango_layout_get_extents(made.get(), nullptr, &logical);
    return {static_cast<double>(logical.width) / PANGO_SCALE,
            static_cast<double>(logical.height) / PANGO_SCALE};
}

void drawText(DrawingContext& context, std::string_view text, const TextLayout& layout,
              const Rect& frame, Color color) {
    if (text.empty() || frame.width() <= 0.0) return;
    cairo_t* cairo = DrawingContextAccess::impl(context).cairo();
    const auto pango = makePinnedContext();
    pango_cairo_update_context(cairo, pango.get());
    const auto made = makeLayout(pango.get(), text, layout, frame.width());
    cairo_save(cairo);
    setSourceColor(cairo, color);
    cairo_move_to(cairo, frame.minX(), frame.minY());
    pango_cairo_show_layout(cairo, made.get());
    cairo_restore(cairo);
}

}  // namespace platform
