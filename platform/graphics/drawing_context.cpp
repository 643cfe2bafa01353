/*
 * Turns drawing calls into Cairo calls on one context, made when first needed. Cairo has a single
 * source for both filling and stroking, so the two colours are kept in Impl and set as the source
 * just before painting. Transform, clip and line style live in the Cairo context itself, and
 * save() and restore() move both sets of state together. Fills, strokes and clips use up the
 * current path, which leaves it empty for the next call.
 */
#include "platform/graphics/drawing_context.h"

#include "platform/graphics/cairo_private.h"
#include "platform/graphics/image.h"
#include "platform/graphics/path.h"

namespace platform {
namespace {

void addRect(cairo_t* cairo, const Rect& rect) {
    cairo_rectangle(cairo, rect.minX(), rect.minY(), rect.width(), rect.height());
}

void addPath(cairo_t* cairo, const Path& path) {
    // Drops any leftover path, so only this path's elements are painted or clipped.
    cairo_new_path(cairo);
    for (const auto& element : path.elements()) {
        using Kind = Path::Element::Kind;
        switch (element.kind) {
            case Kind::move:
                cairo_move_to(cairo, element.point.x, element.point.y);
                break;
            case Kind::line:
                cairo_line_to(cairo, element.point.x, element.point.y);
                break;
            // The direction decides which way round the arc goes: from 0 to a quarter turn,
            // clockwise sweeps that quarter and the other direction the remaining three. Cairo
            // first draws a line from the current point, if there is one, to the arc's start.
            case Kind::arc:
                // Cairo's angles grow clockwise on a y-down surface, as the path's do.
                (element.clockwise ? cairo_arc : cairo_arc_negative)(
                    cairo, element.point.x, element.point.y, element.radius, element.startAngle,
                    element.endAngle);
                break;
            case Kind::close:
                cairo_close_path(cairo);
                break;
        }
    }
}

}  // namespace

DrawingContext::Impl::~Impl() {
    if (cairo_) cairo_destroy(cairo_);
}

// Keeps make_, so the next cairo() call builds a fresh context. The saved colours go too, because
// the new Cairo context has no saved states to match them.
void DrawingContext::Impl::startOver() {
    if (cairo_) cairo_destroy(cairo_);
    cairo_ = nullptr;
    colors = {};
    savedColors.clear();
}

cairo_t* DrawingContext::Impl::cairo() {
    if (!cairo_) cairo_ = make_();
    return cairo_;
}

DrawingContext::DrawingContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DrawingContext::~DrawingContext() = default;

void DrawingContext::save() {
    cairo_save(impl_->cairo());
    impl_->savedColors.push_back(impl_->colors);
}

void DrawingContext::restore() {
    // The colour stack doubles as the count of open saves. An unmatched cairo_restore would put
    // the context into an error state, and Cairo would ignore later drawing.
    if (impl_->savedColors.empty()) return;  // unbalanced: nothing to restore
    cairo_restore(impl_->cairo());
    impl_->colors = impl_->savedColors.back();
    impl_->savedColors.pop_back();
}

void DrawingContext::translate(double dx, double dy) {
    cairo_translate(impl_->cairo(), dx, dy);
}
void DrawingContext::rotate(double radians) {
    cairo_rotate(impl_->cairo(), radians);
}
void DrawingContext::scale(double sx, double sy) {
    cairo_scale(impl_->cairo(), sx, sy);
}

// Only remembers the colour, so it neither creates the Cairo context nor changes anything already
// drawn.
void DrawingContext::setFillColor(Color color) {
    impl_->colors.fill = color;
}
void DrawingContext::setStrokeColor(Color color) {
    impl_->colors.stroke = color;
}
void DrawingContext::setLineWidth(double width) {
    cairo_set_line_width(impl_->cairo(), width);
}

void DrawingContext::setLineCap(LineCap cap) {
    cairo_set_line_cap(impl_->cairo(),
                       cap == LineCap::round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
}

void DrawingContext::setLineJoin(LineJoin join) {
    cairo_set_line_join(impl_->cairo(),
                        join == LineJoin::round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
}

void DrawingContext::fillRect(const Rect& rect) {
    cairo_t* cairo = impl_->cairo();
    addRect(cairo, rect);
    setSourceColor(cairo, impl_->colors.fill);
    cairo_fill(cairo);
}

void DrawingContext::strokeRect(const Rect& rect) {
    cairo_t* cairo = impl_->cairo();
    addRect(cairo, rect);
    setSourceColor(cairo, impl_->colors.stroke);
    cairo_stroke(cairo);
}

void DrawingContext::clearRect(const Rect& rect) {
    cairo_t* cairo = impl_->cairo();
    // The clear operator is confined to this save and restore; otherwise later fills would erase
    // too.
    cairo_save(cairo);
    cairo_set_operator(cairo, CAIRO_OPERATOR_CLEAR);
    addRect(cairo, rect);
    cairo_fill(cairo);
    cairo_restore(cairo);
}

void DrawingContext::fillPath(const Path& path) {
    cairo_t* cairo = impl_->cairo();
    addPath(cairo, path);
    setSourceColor(cairo, impl_->colors.fill);
    cairo_fill(cairo);
}

void DrawingContext::strokePath(const Path& path) {
    cairo_t* cairo = impl_->cairo();
    addPath(cairo, path);
    setSourceColor(cairo, impl_->colors.stroke);
    cairo_stroke(cairo);
}

void DrawingContext::fillPathWithLinearGradient(const Path& path, Point start, Point end,
                                                const std::vector<GradientStop>& stops) {
    cairo_t* cairo = impl_->cairo();
    cairo_pattern_t* gradient = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const GradientStop& stop : stops) {
        cairo_pattern_add_color_stop_rgba(gradient, stop.location, stop.color.red, stop.color.green,
                                          stop.color.blue, stop.color.alpha);
    }
    addPath(cairo, path);
    // Cairo takes its own reference to the gradient, so the one held here can be released after
    // the fill.
    cairo_set_source(cairo, gradient);
    cairo_fill(cairo);
    cairo_pattern_destroy(gradient);
}

void DrawingContext::clipToRect(const Rect& rect) {
    cairo_t* cairo = impl_->cairo();
    addRect(cairo, rect);
    cairo_clip(cairo);
}

void DrawingContext::clipToPath(const Path& path) {
    cairo_t* cairo = impl_->cairo();
    addPath(cairo, path);
    cairo_clip(cairo);
}

void DrawingContext::drawImage(const Image& image, const Rect& rect) {
    // A zero width or height would give a scale of 0, which Cairo treats as an invalid matrix and
    // an error.
    if (rect.isEmpty()) return;
    cairo_t* cairo = impl_->cairo();
    const SurfacePtr surface = surfaceReading(image);
    cairo_save(cairo);
    // The clip is set before the transform changes, while rect is still in the caller's
    // coordinates. It bounds the paint below, which would otherwise spread the padded edge pixels
    // over the whole canvas.
    addRect(cairo, rect);
    cairo_clip(cairo);
    cairo_translate(cairo, rect.minX(), rect.minY());
    // Maps image pixels to points: a 20-pixel-wide image in a rect 10 wide is scaled by 0.5.
    cairo_scale(cairo, rect.width() / image.pixelWidth(), rect.height() / image.pixelHeight());
    cairo_set_source_surface(cairo, surface.get(), 0.0, 0.0);
    // Edge pixels stretch to the rect's edges instead of fading into transparency.
    cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
    cairo_paint(cairo);
    // Also puts back the earlier source, so the context does not keep the image's pixels as its
    // source.
    cairo_restore(cairo);
}

void DrawingContext::drawImage(const Image& image, Point point) {
    drawImage(image, Rect{point, image.size()});
}

// Cairo saves its state here and restores it when the group is popped, so saves made inside the
// layer must be restored inside it. Colours set inside stay in force afterwards, since they live
// in Impl.
void DrawingContext::beginTransparencyLayer() {
    cairo_push_group(impl_->cairo());
}

void DrawingContext::endTransparencyLayer(double alpha) {
    cairo_t* cairo = impl_->cairo();
    cairo_pop_group_to_source(cairo);
    cairo_paint_with_alpha(cairo, alpha);
}

}  // namespace platform
