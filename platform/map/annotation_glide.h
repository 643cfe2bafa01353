#pragma once

#include "platform/map/geometry.h"
#include "platform/ui/animator.h"

namespace platform {

class Annotation;

// An annotation's glide on a map: the place its view is shown at moves in map space from where
// it was shown to its new coordinate, so that a pan or zoom during the glide keeps it on its
// path. The shorter way round the world is taken. The map that starts it is told of each step
// and of its end. Main thread only.
class AnnotationGlide final : public Animation {
public:
    class Listener {
    public:
        virtual void glideMoved(AnnotationGlide& glide) = 0;
        virtual void glideEnded(AnnotationGlide& glide) = 0;

    protected:
        ~Listener() = default;
    };

    AnnotationGlide(const ViewAnimation& animation, const Annotation& annotation, MapPoint from,
                    MapPoint to, Listener& listener);

    const Annotation& annotation() const { return annotation_; }
    // Where the view is shown now; off the world's east or west edge while a glide across the
    // 180th meridian is under way.
    MapPoint shownPoint() const { return shown_; }

protected:
    void show(double progress) override;
    void didEnd(bool finished) override;

private:
    const Annotation& annotation_;
    const MapPoint from_;
    const MapPoint to_;
    MapPoint shown_;
    Listener& listener_;
};

}  // namespace platform
