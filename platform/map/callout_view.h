#pragma once

#include <memory>
#include <string>

#include "platform/graphics/text.h"
#include "platform/ui/view.h"

namespace platform {

// The bubble a map shows above its selected annotation's view: a white rounded box with the
// annotation's title in bold and its subtitle below it, the right accessory view at its right
// end, and an arrow under it pointing down at the annotation. Main thread only.
class CalloutView final : public View {
public:
    static constexpr double kBodyHeight = 44.0;
    static constexpr double kArrowHeight = 10.0;
    static constexpr double kArrowHalfWidth = 10.0;
    static constexpr double kPadding = 10.0;
    static constexpr double kCornerRadius = 8.0;
    static constexpr double kMinimumWidth = 60.0;
    static constexpr Color kFillColor = Color::whiteColor();
    static constexpr Color kBorderColor = Color::gray(0.55);
    static constexpr Color kTitleColor = Color::blackColor();
    static constexpr Color kSubtitleColor = Color::gray(0.35);
    inline static const TextStyle kTitleStyle{"Helvetica-Bold", 15.0};
    inline static const TextStyle kSubtitleStyle{"Helvetica", 12.0};

    CalloutView();

    // Shows these texts and this accessory (none: no accessory), in a bubble as wide as they
    // need, at most `maxWidth` points (texts that do not fit end in an ellipsis).
    void setContent(std::string title, std::string subtitle, std::shared_ptr<View> accessory,
                    double maxWidth);
    const std::string& title() const { return title_; }
    const std::string& subtitle() const { return subtitle_; }
    const std::shared_ptr<View>& accessory() const { return accessory_; }

    // Moves the bubble so that its arrow's tip is at `tip`, in its superview's coordinates.
    void pointAt(Point tip);

protected:
    void draw(DrawingContext& context, const Rect& rect) override;

private:
    double textWidth() const;

    std::string title_;
    std::string subtitle_;
    std::shared_ptr<View> accessory_;
};

}  // namespace platform
