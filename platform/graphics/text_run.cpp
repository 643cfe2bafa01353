/*
 * Measures and draws single runs of text in the pinned font through Pango and Cairo. Each call
 * turns the RunFont into a Pango description, lays the run out afresh and, when measuring,
 * converts Pango's integer units back to points. Measuring shares one Pango context per thread,
 * while drawing makes its own, because that one must first be fitted to the Cairo target.
 */
#include "platform/graphics/text_run.h"

#include <pango/pangocairo.h>

#include <memory>

#include "platform/graphics/cairo_private.h"
#include "platform/graphics/font_map_private.h"
#include "platform/graphics/fonts.h"

namespace platform {
namespace {

struct FontDescriptionDeleter {
    void operator()(PangoFontDescription* description) const {
        pango_font_description_free(description);
    }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;

FontDescriptionPtr describe(const RunFont& font) {
    FontDescriptionPtr description(pango_font_description_new());
    // Pango copies the family name, so the temporary string may end with this statement.
    pango_font_description_set_family(description.get(), std::string(kPinnedFontFamily).c_str());
    pango_font_description_set_weight(description.get(),
                                      font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description.get(),
                                     font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Absolute: one point of the size is one unit of the drawing space.
    pango_font_description_set_absolute_size(description.get(), font.pointSize * PANGO_SCALE);
    return description;
}

// This thread's context for measuring.
PangoContext* measuringContext() {
    // Made at a thread's first measurement and kept until the thread ends, so no two threads share
    // a context.
    thread_local const GObjectPtr<PangoContext> context = makePinnedContext();
    return context.get();
}

// The layout keeps its own copies of the text and the description and its own reference to the
// context, so the caller's view need not outlive the call.
GObjectPtr<PangoLayout> layoutOf(PangoContext* context, std::string_view text,
                                 const RunFont& font) {
    GObjectPtr<PangoLayout> layout(pango_layout_new(context));
    // The length is given in bytes because a string_view need not end in a null character.
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    pango_layout_set_font_description(layout.get(), describe(font).get());
    return layout;
}

// PANGO_SCALE is 1024, so 17408 Pango units are 17 points.
double points(int pangoUnits) {
    return static_cast<double>(pangoUnits) / PANGO_SCALE;
}

}  // namespace

RunFontMetrics metricsOf(const RunFont& font) {
    PangoContext* context = measuringContext();
    PangoFontMetrics* metrics = pango_context_get_metrics(context, describe(font).get(), nullptr);
    RunFontMetrics result;
    result.ascent = points(pango_font_metrics_get_ascent(metrics));
    result.descent = points(pango_font_metrics_get_descent(metrics));
    result.lineHeight = points(pango_font_metrics_get_height(metrics));
    pango_font_metrics_unref(metrics);
    PangoRectangle ink;
    // The ink box covers only the marks drawn, so its height is that of the "x" itself; the
    // logical box would span the whole line.
    pango_layout_get_extents(layoutOf(context, "x", font).get(), &ink, nullptr);
    result.xHeight = points(ink.height);
    return result;
}

double measureRun(std::string_view text, const RunFont& font) {
    if (text.empty()) return 0.0;
    PangoRectangle logical;
    // The logical box counts advances, so a run of spaces has a width although it leaves no ink.
    pango_layout_get_extents(layoutOf(measuringContext(), text, font).get(), nullptr, &logical);
    return points(logical.width);
}

void drawRun(DrawingContext& context, std::string_view text, const RunFont& font,
             Point baselineStart, Color color) {
    if (text.empty()) return;
    cairo_t* cairo = DrawingContextAccess::impl(context).cairo();
    const auto pango = makePinnedContext();
    // Fits the context to the target's transformation and surface before the layout is made, as
    // glyph positions can depend on them.
    pango_cairo_update_context(cairo, pango.get());
    const auto layout = layoutOf(pango.get(), text, font);
    cairo_save(cairo);
    setSourceColor(cairo, color);
    cairo_move_to(cairo, baselineStart.x, baselineStart.y);
    pango_cairo_show_layout_line(cairo, pango_layout_get_line_readonly(layout.get(), 0));
    cairo_restore(cairo);
}

}  // namespace platform
