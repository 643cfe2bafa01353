/*
 * Keeps a view's geometry, its place in the tree and its look, and asks for a new frame when they
 * change. The position is stored as a centre and a size, from which the frame is worked out.
 * Changes that can be animated note what is shown beforehand, change the value and then report the
 * old one. Superviews own their subviews, while the pointers back up are plain, so adding,
 * removing and destroying must keep both sides in step.
 */
#include "platform/ui/view.h"

#include <algorithm>
#include <limits>

#include "platform/foundation/log.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/view_property_animation.h"

namespace platform {

View::View(const Rect& frame) : center_(frame.center()), bounds_({0, 0}, frame.size) {}

// Subviews and recognisers may be held elsewhere and live on, so their plain pointers to this view
// are cleared.
View::~View() {
    stopAnimation(frameAnimation_);
    stopAnimation(alphaAnimation_);
    for (auto& subview : subviews_)
        subview->superview_ = nullptr;
    for (auto& recognizer : recognizers_)
        recognizer->view_ = nullptr;
}

// A centre of (50, 20) and a size of 40 by 20 give a frame starting at (30, 10).
Rect View::frame() const {
    return {center_.x - bounds_.width() / 2.0, center_.y - bounds_.height() / 2.0, bounds_.width(),
            bounds_.height()};
}

void View::setFrame(const Rect& frame) {
    if (frame == this->frame()) return;
    // Has to be read before the centre and size change, as the place an animation starts from.
    const Rect shownBefore = presentationFrame();
    const Size oldSize = bounds_.size;
    center_ = frame.center();
    bounds_.size = frame.size;
    if (oldSize != frame.size) sizeDidChange(oldSize);
    frameChanged(shownBefore);
    setNeedsFrame();
}

// The centre stays put, so a new size grows or shrinks the frame evenly around it. Unlike
// setFrame(), this does not go through frameChanged().
void View::setBounds(const Rect& bounds) {
    const Size oldSize = bounds_.size;
    bounds_ = bounds;
    if (oldSize != bounds.size) sizeDidChange(oldSize);
    setNeedsFrame();
}

void View::setCenter(Point center) {
    if (center == center_) return;
    const Rect shownBefore = presentationFrame();
    center_ = center;
    frameChanged(shownBefore);
    setNeedsFrame();
}

void View::sizeDidChange(Size oldSize) {
    setNeedsDisplay();
    if (autoresizesSubviews_) {
        for (auto& subview : subviews_) {
            if (subview->autoresizingMask_ == kAutoresizingNone) continue;
            // setFrame() brings a subview whose size changes back into this method, so resizing
            // works its way down the tree.
            subview->setFrame(autoresizedFrame(subview->frame(), oldSize, bounds_.size,
                                               subview->autoresizingMask_));
        }
    }
    // Last, so that a subclass's layout sees the autoresized frames and can override them.
    layoutSubviews();
}

bool View::canAdopt(const View& view) const {
    // Refuses a cycle, on which the walk up to the root in window() would never end.
    if (!isDescendantOf(&view)) return true;
    log("View: a view cannot become a subview of itself or of its own descendant");
    return false;
}

void View::adopt(const std::shared_ptr<View>& view) {
    view->removeFromSuperview();
    view->superview_ = this;
}

void View::addSubview(std::shared_ptr<View> view) {
    insertSubview(std::move(view), std::numeric_limits<size_t>::max());
}

void View::insertSubview(std::shared_ptr<View> view, size_t index) {
    if (!view || !canAdopt(*view)) return;
    adopt(view);
    // Clamped after adopt(), which may have taken the view out of this same list. Moving the first
    // of three subviews to index 3 leaves two, so the index becomes 2.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<ptrdiff_t>(index), std::move(view));
    setNeedsFrame();
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
    if (!view || !canAdopt(*view)) return;
    adopt(view);  // first, so that the sibling's index is taken without `view` among them
    auto found = std::find_if(subviews_.begin(), subviews_.end(),
                              [&](const auto& subview) { return subview.get() == sibling; });
    subviews_.insert(found, std::move(view));
    setNeedsFrame();
}

void View::bringSubviewToFront(const View* subview) {
    auto found = std::find_if(subviews_.begin(), subviews_.end(),
                              [&](const auto& candidate) { return candidate.get() == subview; });
    if (found == subviews_.end()) return;
    // Moves one view to the end and keeps the order of the others: a, b, c, d with b brought
    // forward becomes a, c, d, b.
    std::rotate(found, found + 1, subviews_.end());
    setNeedsFrame();
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (!parent) return;
    parent->setNeedsFrame();
    superview_ = nullptr;
    // The last reference may be the superview's: keep this view alive until it is out.
    auto self = shared_from_this();
    std::erase_if(parent->subviews_, [this](const auto& subview) { return subview.get() == this; });
}

bool View::isDescendantOf(const View* view) const {
    for (const View* v = this; v; v = v->superview_) {
        if (v == view) return true;
    }
    return false;
}

Window* View::window() const {
    View* root = const_cast<View*>(this);
    while (root->superview_)
        root = root->superview_;
    return root->asWindow();
}

View* View::viewWithTag(int tag) {
    // Tags start at 0, so a search for 0 finds this view itself unless its tag was changed.
    if (tag_ == tag) return this;
    for (auto& subview : subviews_) {
        if (View* found = subview->viewWithTag(tag)) return found;
    }
    return nullptr;
}

void View::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    setNeedsFrame();
}

void View::setAlpha(double alpha) {
    // Clamped before the comparison, so asking for 1.5 on an opaque view changes nothing.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_) return;
    const double shownBefore = presentationAlpha();
    alpha_ = alpha;
    alphaChanged(shownBefore);
    setNeedsFrame();
}

void View::setBackgroundColor(Color color) {
    backgroundColor_ = color;
    // The colour is filled beneath the kept drawing, so a new frame is enough and draw() need not
    // run again.
    setNeedsFrame();
}

void View::setClipsToBounds(bool clips) {
    clipsToBounds_ = clips;
    setNeedsFrame();
}

}  // namespace platform
