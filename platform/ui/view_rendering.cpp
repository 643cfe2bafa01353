#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image_canvas.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

// Drawing and composing views: each view keeps what its draw() drew last, and a frame composes
// the kept drawings of the whole tree.

namespace platform {

void View::draw(DrawingContext&, const Rect&) {}

void View::setNeedsFrame() const {
    if (Window* w = window()) w->setNeedsFrame();
}

void View::setNeedsDisplay() {
    needsDisplay_ = true;
    setNeedsFrame();
}

template <typename Visit>
void View::forEachSubview(Visit visit) {
    // By index, each held while visited: laying a view out may add or remove subviews.
    for (size_t i = 0; i < subviews_.size(); ++i) {
        const std::shared_ptr<View> subview = subviews_[i];
        visit(*subview);
    }
}

void View::setNeedsLayout() {
    needsLayout_ = true;
    setNeedsFrame();
}

void View::layoutIfNeeded() {
    // A hidden subtree lays out when it is shown again.
    if (hidden_) return;
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    forEachSubview([](View& subview) { subview.layoutIfNeeded(); });
}

void View::finishPendingDrawing() {
    for (const auto& subview : subviews_)
        subview->finishPendingDrawing();
}

void View::displayIfNeeded(double scale) {
    // A hidden subtree draws when it is shown again.
    if (hidden_) return;
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    if (needsDisplay_) {
        needsDisplay_ = false;
        contents_.reset();
        if (!bounds_.isEmpty()) {
            ImageCanvas canvas(bounds_.size, scale);
            if (bounds_.origin != Point{})
                canvas.context().translate(-bounds_.minX(), -bounds_.minY());
            draw(canvas.context(), bounds_);
            if (canvas.hasDrawn()) contents_ = canvas.takeImage();
        }
    }
    forEachSubview([scale](View& subview) { subview.displayIfNeeded(scale); });
}

void View::composeContents(DrawingContext& context) const {
    if (contents_) context.drawImage(*contents_, {{0, 0}, bounds_.size});
}

void View::renderInContext(DrawingContext& context) const {
    const double alpha = presentationAlpha();
    if (hidden_ || alpha <= 0.0) return;
    const bool translucent = alpha < 1.0;
    if (translucent) context.beginTransparencyLayer();
    context.save();
    const Rect local{{0, 0}, bounds_.size};
    if (clipsToBounds_) context.clipToRect(local);
    if (!backgroundColor_.isClear()) {
        context.setFillColor(backgroundColor_);
        context.fillRect(local);
    }
    composeContents(context);
    context.translate(-bounds_.minX(), -bounds_.minY());
    for (const auto& subview : subviews_) {
        // Where an animation shows it, stretched when it shows another size than its own.
        const Rect f = subview->presentationFrame();
        const Size size = subview->bounds_.size;
        context.save();
        context.translate(f.minX(), f.minY());
        if (f.size != size && !subview->bounds_.isEmpty()) {
            context.scale(f.width() / size.width, f.height() / size.height);
        }
        subview->renderInContext(context);
        context.restore();
    }
    context.restore();
    if (translucent) context.endTransparencyLayer(alpha);
}

}  // namespace platform
