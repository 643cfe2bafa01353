/*
 * Keeps the glides under way, one per annotation, and places annotation views as they advance.
 * startGlide() records a glide and gives it to the shared animator; the glide then reports to the
 * map through glideMoved() and glideEnded(). Until its entry goes, shownMapPoint() answers with
 * the gliding position instead of the indexed one.
 */
#include "platform/map/map_view.h"
#include "platform/ui/animator.h"

// Annotations gliding to a new coordinate inside a view animation.

namespace platform {

MapPoint MapView::shownMapPoint(const Annotation& annotation) const {
    if (const auto glide = glides_.find(&annotation); glide != glides_.end()) {
        return glide->second.glide->shownPoint();
    }
    if (const auto held = index_.find(&annotation)) return held->point;
    return mapPointForCoordinate(annotation.coordinate());
}

void MapView::startGlide(const ViewAnimation& animation,
                         const std::shared_ptr<Annotation>& annotation, MapPoint from,
                         MapPoint to) {
    stopGlide(*annotation);
    AnnotationGlide::Listener& listener = *this;
    auto glide = std::make_shared<AnnotationGlide>(animation, *annotation, from, to, listener);
    glides_[annotation.get()] = {annotation, glide};
    Animator::shared().add(std::move(glide));
}

void MapView::stopGlide(const Annotation& annotation) {
    const auto found = glides_.find(&annotation);
    if (found == glides_.end()) return;
    // This copy keeps the glide alive once its entry is erased. Erasing first means that a
    // glideEnded() arriving during the stop finds no entry and returns.
    const auto glide = found->second.glide;
    glides_.erase(found);
    Animator::shared().stop(*glide);
}

void MapView::glideMoved(AnnotationGlide& glide) {
    const auto found = annotationViews_.find(&glide.annotation());
    if (found != annotationViews_.end()) place(*found->second.view, glide.shownPoint());
}

void MapView::glideEnded(AnnotationGlide& glide) {
    const auto found = glides_.find(&glide.annotation());
    // A glide that has been replaced may still report its end; comparing the pointers keeps it
    // from erasing its successor's entry.
    if (found == glides_.end() || found->second.glide.get() != &glide) return;
    glides_.erase(found);
    // Where it stands now decides whether it keeps a view.
    setAnnotationViewsNeedLayout();
}

}  // namespace platform
