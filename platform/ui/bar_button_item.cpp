/*
 * Keeps what a toolbar button shows and does. The constructors take title and style from the
 * system item or from the caller, and the setters here store their value and then call changed(),
 * which has the toolbar showing the item lay out its items again. A tap arrives through
 * performAction(), which runs the stored action.
 */
#include "platform/ui/bar_button_item.h"

#include "platform/foundation/localized.h"
#include "platform/graphics/image_catalog.h"
#include "platform/ui/toolbar.h"

namespace platform {
namespace {

// The title of a system item shown as text, or nothing for one shown as a picture or a space.
std::string systemItemTitle(BarButtonSystemItem item) {
    switch (item) {
        case BarButtonSystemItem::done:
            return localized("Done");
        case BarButtonSystemItem::cancel:
            return localized("Cancel");
        case BarButtonSystemItem::edit:
            return localized("Edit");
        default:
            return {};
    }
}

BarButtonItemStyle systemItemStyle(BarButtonSystemItem item) {
    switch (item) {
        case BarButtonSystemItem::done:
            return BarButtonItemStyle::done;
        case BarButtonSystemItem::cancel:
        case BarButtonSystemItem::edit:
            return BarButtonItemStyle::bordered;
        default:
            return BarButtonItemStyle::plain;
    }
}

}  // namespace

// image_ stays empty even for an item shown as a picture, such as add; glyphForSystemItem draws
// that picture.
BarButtonItem::BarButtonItem(BarButtonSystemItem systemItem, Action action)
    : systemItem_(systemItem),
      style_(systemItemStyle(systemItem)),
      title_(systemItemTitle(systemItem)),
      action_(std::move(action)) {}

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
    // An empty optional never equals a value, so items made from an image or a title are not
    // spaces.
    return systemItem_ == BarButtonSystemItem::flexibleSpace ||
           systemItem_ == BarButtonSystemItem::fixedSpace;
}

// The value is stored before changed() runs, so that the layout it starts finds the new style; the
// other setters here keep the same order.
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
    // Calling an empty std::function throws, so an item without an action is passed over just like
    // a disabled one.
    if (!enabled_ || !action_) return;
    // A copy: the action may replace itself or end this item.
    const Action action = action_;
    // No member may be used after this call, since the item may be gone by then.
    action(*this);
}

// toolbar_ is null while no toolbar shows the item, so changes made before that are simply kept in
// the fields.
void BarButtonItem::changed() {
    if (toolbar_) toolbar_->layoutItems();
}

}  // namespace platform
