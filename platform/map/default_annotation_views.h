#pragma once

#include <memory>

#include "platform/graphics/color.h"
#include "platform/map/annotation_view.h"
#include "platform/map/user_location.h"

namespace platform {

// The map's own view for an annotation whose map has no other: a red dot.
class DotAnnotationView final : public AnnotationView {
public:
    static constexpr Color kColor = Color::rgba(0.85, 0.1, 0.1);
    static constexpr double kRadius = 4.0;

    explicit DotAnnotationView(std::shared_ptr<Annotation> annotation);

protected:
    void draw(DrawingContext& context, const Rect& rect) override;
};

// The marker of the user's location: a blue disc in a white ring.
class UserLocationView final : public AnnotationView {
public:
    static constexpr Color kColor = Color::rgba(0.0, 0.48, 1.0);
    static constexpr double kRadius = 6.0;
    static constexpr double kRingWidth = 2.0;

    explicit UserLocationView(std::shared_ptr<UserLocation> location);

protected:
    void draw(DrawingContext& context, const Rect& rect) override;
};

}  // namespace platform
