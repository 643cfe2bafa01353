#pragma once

#include "platform/ui/button.h"

namespace platform {

// A push button drawn as a rounded panel shaded from top to bottom, with a thin border. The
// standard style is dark with a white title; the white style is a light panel with a dark title,
// for a button standing on a light background.
class GradientButton : public Button {
public:
    enum class Style { standard, white };

    explicit GradientButton(const Rect& frame = {});

    Style style() const { return style_; }
    void setStyle(Style style);

protected:
    void drawContent(DrawingContext& context, const Rect& rect) const override;

private:
    Style style_ = Style::standard;
};

}  // namespace platform
