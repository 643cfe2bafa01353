#pragma once

#include <functional>

#include "platform/ui/view.h"

namespace platform {

// A map's container of annotation views, in z-order, the last on top. It takes no touches of
// its own: a point hits the topmost of its views under it that the filter lets take touches,
// or nothing. Main thread only.
class AnnotationLayer final : public View {
public:
    using TouchFilter = std::function<bool(const View& view)>;

    explicit AnnotationLayer(TouchFilter takesTouches = {});

    View* hitTest(Point point) override;

private:
    TouchFilter takesTouches_;
};

}  // namespace platform
