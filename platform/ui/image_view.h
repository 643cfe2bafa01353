#pragma once

#include <optional>

#include "platform/graphics/image.h"
#include "platform/ui/view.h"

namespace platform {

// Shows an image stretched to fill its bounds. Made with an image, it takes the image's size.
// It lets touches through to the views beneath, as on the phone.
class ImageView : public View {
public:
    explicit ImageView(std::optional<Image> image = std::nullopt);

    const std::optional<Image>& image() const { return image_; }
    // Keeps the view's frame.
    void setImage(std::optional<Image> image);

protected:
    void draw(DrawingContext& context, const Rect& rect) override;

private:
    std::optional<Image> image_;
};

}  // namespace platform
