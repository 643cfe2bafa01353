/*
 * Hit-tests the subviews from last to first, so the view on top wins.
 */
#include "platform/map/annotation_layer.h"

namespace platform {

AnnotationLayer::AnnotationLayer(TouchFilter takesTouches)
    : takesTouches_(std::move(takesTouches)) {}

View* AnnotationLayer::hitTest(Point point) {
    if (isHidden() || !isUserInteractionEnabled()) return nullptr;
    const auto& views = subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        View& view = **it;
        // Without a filter each view is tried; a refused one lets the touch reach views below it.
        if (takesTouches_ && !takesTouches_(view)) continue;
        if (View* hit = view.hitTest(view.convertPointFromView(point, this))) return hit;
    }
    return nullptr;
}

}  // namespace platform
