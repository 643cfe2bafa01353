#pragma once

#include "platform/ui/button.h"

namespace platform {

// The round blue button with a white chevron that offers more about an item (a callout's
// right accessory): a Button of a fixed size, drawn as the phone draws its detail disclosure.
class DetailDisclosureButton final : public Button {
public:
    static constexpr double kSize = 29.0;
    static constexpr Color kColor = Color::rgba(0.14, 0.44, 0.86);

    DetailDisclosureButton();

protected:
    void draw(DrawingContext& context, const Rect& rect) override;
};

}  // namespace platform
