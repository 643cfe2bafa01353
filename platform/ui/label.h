#pragma once

#include <string>

#include "platform/graphics/text.h"
#include "platform/ui/view.h"

namespace platform {

// A line or block of text, centred vertically in the label as on the phone. Wrapped at word
// boundaries into at most numberOfLines() lines (0: as many as needed), the last one ending in an
// ellipsis when the text does not fit. The background is clear unless set.
class Label : public View {
public:
    explicit Label(const Rect& frame = {});

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const TextStyle& font() const { return layout_.style; }
    void setFont(TextStyle font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    TextAlignment textAlignment() const { return layout_.alignment; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return layout_.maxLines; }
    void setNumberOfLines(int lines);

protected:
    void draw(DrawingContext& context, const Rect& rect) override;

private:
    std::string text_;
    TextLayout layout_;
    Color textColor_ = Color::blackColor();
};

}  // namespace platform
