#include "platform/graphics/text.h"

#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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

// The linear part of a Cairo context's transformation: what a layout depends on (its glyphs are
// placed for it), unlike where it is drawn.
struct LinearPart {
    double xx, yx, xy, yy;
    bool operator==(const LinearPart&) const = default;
};

LinearPart linearPartOf(cairo_t* cairo) {
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    return {matrix.xx, matrix.yx, matrix.xy, matrix.yy};
}

// The texts this thread drew lately, laid out, so that drawing a text again (a label redrawn
// every frame) does not lay it out again. A layout belongs to the Pango context it was made in,
// one for each transformation the texts were drawn under.
class LaidOutTexts {
public:
    PangoLayout* layoutFor(cairo_t* cairo, std::string_view text, const TextLayout& layout,
                           double width) {
        PangoContext* context = contextFor(cairo);
        std::string key = keyOf(context, text, layout, width);
        if (const auto found = layouts_.find(key); found != layouts_.end()) {
            return found->second.get();
        }
        // Forgetting them all now and then keeps what is kept to the texts in use.
        if (layouts_.size() >= kMostKept) layouts_.clear();
        auto made = makeLayout(context, text, layout, width);
        return layouts_.emplace(std::move(key), std::move(made)).first->second.get();
    }

private:
    static constexpr size_t kMostKept = 2048;
    static constexpr size_t kMostContexts = 8;

    PangoContext* contextFor(cairo_t* cairo) {
        const LinearPart part = linearPartOf(cairo);
        for (const auto& [kept, context] : contexts_) {
            if (kept == part) return context.get();
        }
        if (contexts_.size() >= kMostContexts) {
            contexts_.clear();
            layouts_.clear();
        }
        auto context = makePinnedContext();
        pango_cairo_update_context(cairo, context.get());
        return contexts_.emplace_back(part, std::move(context)).second.get();
    }

    static std::string keyOf(PangoContext* context, std::string_view text, const TextLayout& layout,
                             double width) {
        std::string key;
        key.reserve(text.size() + layout.style.fontName.size() + 48);
        auto append = [&](const auto& value) {
            key.append(reinterpret_cast<const char*>(&value), sizeof value);
        };
        append(context);
        append(layout.style.pointSize);
        append(layout.alignment);
        append(layout.maxLines);
        append(width);
        key.append(layout.style.fontName);
        key.push_back('\0');
        key.append(text);
        return key;
    }

    std::vector<std::pair<LinearPart, GObjectPtr<PangoContext>>> contexts_;
    std::unordered_map<std::string, GObjectPtr<PangoLayout>> layouts_;
};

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
    thread_local LaidOutTexts laidOut;
    PangoLayout* made = laidOut.layoutFor(cairo, text, layout, frame.width());
    cairo_save(cairo);
    setSourceColor(cairo, color);
    cairo_move_to(cairo, frame.minX(), frame.minY());
    pango_cairo_show_layout(cairo, made);
    cairo_restore(cairo);
}

}  // namespace platform
