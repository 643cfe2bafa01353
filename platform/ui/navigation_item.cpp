/*
 * Holds a screen's title and buttons, and has the bar showing them refresh itself once a setter
 * has stored its value; with no bar attached, the value waits until setTopItem reads it.
 */
#include "platform/ui/navigation_item.h"

#include "platform/ui/navigation_bar.h"

namespace platform {

NavigationItem::~NavigationItem() = default;

void NavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    left_ = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    right_ = std::move(item);
    changed();
}

void NavigationItem::changed() {
    if (bar_) bar_->showItem();
}

}  // namespace platform
