/*
 * Interpolates linearly between two map points, the target's world copy chosen once at
 * construction, and passes each step and the end to the listener.
 */
#include "platform/map/annotation_glide.h"

namespace platform {
namespace {

// `to`, or its copy one world east or west when that lies nearer `from`.
MapPoint nearestCopy(MapPoint from, MapPoint to) {
    if (to.x - from.x > kMapWorldSize / 2.0) return {to.x - kMapWorldSize, to.y};
    // From 0.9 to 0.1 of the world's width, the target becomes 1.1.
    if (from.x - to.x > kMapWorldSize / 2.0) return {to.x + kMapWorldSize, to.y};
    return to;
}

}  // namespace

AnnotationGlide::AnnotationGlide(const ViewAnimation& animation, const Annotation& annotation,
                                 MapPoint from, MapPoint to, Listener& listener)
    : Animation(animation),
      annotation_(annotation),
      from_(from),
      to_(nearestCopy(from, to)),
      shown_(from),
      listener_(listener) {}

void AnnotationGlide::show(double progress) {
    shown_ = {from_.x + (to_.x - from_.x) * progress, from_.y + (to_.y - from_.y) * progress};
    // The point is stored first, so shownPoint() is current inside the callback.
    listener_.glideMoved(*this);
}

void AnnotationGlide::didEnd(bool) {
    listener_.glideEnded(*this);
}

}  // namespace platform
