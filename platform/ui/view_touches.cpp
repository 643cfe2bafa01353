/*
 * Finds the view under a point, carries points between the coordinate spaces of views, and keeps a
 * recogniser's pointer to its view in step with the list that holds it. The search and the
 * conversions share one step, the move between a view and its superview, which takes in both the
 * view's frame and the origin of its bounds.
 */
#include <algorithm>

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/view.h"

// Hit testing, coordinate conversion and the gesture recognisers attached to a view.

namespace platform {

View* View::hitTest(Point point) {
    if (hidden_ || !userInteractionEnabled_ || alpha_ <= 0.01 || isAnimatingWithoutTouches() ||
        !pointInside(point)) {
        return nullptr;
    }
    // Last to first, so where siblings overlap the later one gets the touch. A point this view has
    // refused above never reaches its subviews.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        if (View* hit = (*it)->hitTest((*it)->fromSuperview(point))) return hit;
    }
    return this;
}

Point View::toSuperview(Point point) const {
    const Rect f = frame();
    // With the frame at (10, 20) and the bounds starting at (0, 100), the point (5, 130) becomes
    // (15, 50).
    return {point.x - bounds_.minX() + f.minX(), point.y - bounds_.minY() + f.minY()};
}

Point View::fromSuperview(Point point) const {
    const Rect f = frame();
    return {point.x - f.minX() + bounds_.minX(), point.y - f.minY() + bounds_.minY()};
}

Point View::convertPointToView(Point point, const View* view) const {
    // Up to the root, then down to the other view.
    for (const View* v = this; v->superview_; v = v->superview_)
        point = v->toSuperview(point);
    // After the loop the point is in the root's coordinates, which is what a null view stands for
    // in both conversions; passing null on ends the mutual calls after one step.
    return view ? view->convertPointFromView(point, nullptr) : point;
}

Point View::convertPointFromView(Point point, const View* view) const {
    if (view) point = view->convertPointToView(point, nullptr);
    std::vector<const View*> chain;
    for (const View* v = this; v->superview_; v = v->superview_)
        chain.push_back(v);
    // The chain was gathered from this view outwards, so it is walked backwards to go down from
    // the root, which is not in it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->fromSuperview(point);
    return point;
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
    return {convertPointToView(rect.origin, view), rect.size};
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    // Removing it first, even from this same view, keeps a recogniser from being listed twice;
    // adding it again moves it to the end.
    if (View* previous = recognizer->view_) previous->removeGestureRecognizer(recognizer.get());
    recognizer->view_ = this;
    recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    std::erase_if(recognizers_, [&](const auto& candidate) {
        if (candidate.get() != recognizer) return false;
        candidate->view_ = nullptr;
        return true;
    });
}

}  // namespace platform
