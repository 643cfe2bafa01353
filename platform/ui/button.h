#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/image.h"
#include "platform/graphics/text.h"
#include "platform/ui/view.h"

namespace platform {

class TapGestureRecognizer;

// A control that runs its action when tapped: a title and an image side by side, centred, over a
// background image or, when bordered, a rounded bezel. A disabled button is drawn faded and
// ignores taps.
class Button : public View {
public:
    static constexpr Color kPlainBezelColor = Color::gray(1.0, 0.15);

    using Action = std::function<void(Button&)>;

    explicit Button(const Rect& frame = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    Color titleColor() const { return titleColor_; }
    void setTitleColor(Color color);
    const TextStyle& font() const { return font_; }
    void setFont(TextStyle font);
    const std::optional<Image>& image() const { return image_; }
    void setImage(std::optional<Image> image);
    const std::optional<Image>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::optional<Image> image);
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered);
    // The fill of the bordered bezel: a faint white unless set.
    Color bezelColor() const { return bezelColor_; }
    void setBezelColor(Color color);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    void setAction(Action action) { action_ = std::move(action); }
    // Runs the action, as a tap does; nothing when disabled.
    void sendAction();

    // The size the title and image need, with the bezel's padding.
    Size contentSize() const;

protected:
    void draw(DrawingContext& context, const Rect& rect) override;
    // The background (image or bezel), then the image and the title.
    virtual void drawContent(DrawingContext& context, const Rect& rect) const;
    // The image and the title side by side, centred as one.
    void drawImageAndTitle(DrawingContext& context, const Rect& rect) const;

private:
    std::string title_;
    Color titleColor_ = Color::whiteColor();
    TextStyle font_{"Helvetica-Bold", 15};
    std::optional<Image> image_;
    std::optional<Image> backgroundImage_;
    bool bordered_ = false;
    Color bezelColor_ = kPlainBezelColor;
    bool enabled_ = true;
    Action action_;
    std::shared_ptr<TapGestureRecognizer> tap_;
};

}  // namespace platform
