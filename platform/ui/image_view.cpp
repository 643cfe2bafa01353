/*
 * Draws an optional image over the rectangle it is given, and nothing without one.
 */
#include "platform/ui/image_view.h"

#include "platform/graphics/drawing_context.h"

namespace platform {

// The base class is initialised before image_, so the size is read before the image is moved away.
ImageView::ImageView(std::optional<Image> image)
    : View(image ? Rect{{0, 0}, image->size()} : Rect{}), image_(std::move(image)) {
    setUserInteractionEnabled(false);
}

void ImageView::setImage(std::optional<Image> image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::draw(DrawingContext& context, const Rect& rect) {
    if (image_) context.drawImage(*image_, rect);
}

}  // namespace platform
