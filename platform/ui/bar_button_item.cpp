#include "platform/ui/bar_button_item.h"

#include "platform/graphics/image_catalog.h"
#include "platform/ui/toolbar.h"

namespace platform {

BarButtonItem::BarButtonItem(BarButtonSystemItem systemItem, Action action)
    : systemItem_(systemItem), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::optional<Image> image, BarButtonItemStyle style, Action action)
    : style_(style), image_(std::move(image)), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style, Action action)
    : style_(style), title_(std::move(title)), action_(std::move(action)) {}

std::shared_ptr<BarButtonItem> BarButtonItem::withImageNamed(std::string_view name,
                                                             BarButtonItemStyle style,
                                                             Action action) {
    return std::make_shared<BarButtonItem>(ImageCatalog::shared().imageNamed(name), style,
                                           std::move(action));
}

BarButtonItem::~BarButtonItem() = default;

bool BarButtonItem::isSpace() const {
    return systemItem_ == BarButtonSystemItem::flexibleSpace ||
           systemItem_ == BarButtonSystemItem::fixedSpace;
}

void BarButtonItem::setStyle(BarButtonItemStyle style) {
    style_ = style;
    changed();
}

void BarButtonItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void BarButtonItem::setImage(std::optional<Image> image) {
    image_ = std::move(image);
    changed();
}

void BarButtonItem::setWidth(double width) {
    width_ = width;
    changed();
}

void BarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    changed();
}

void BarButtonItem::performAction() {
    if (!enabled_ || !action_) return;
    // A copy: the action may replace itself or end this item.
    const Action action = action_;
    action(*this);
}

void BarButtonItem::changed() {
    if (toolbar_) toolbar_->layoutItems();
}

}  // namespace platform
