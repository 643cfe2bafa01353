#pragma once

#include <memory>

#include "platform/ui/label.h"
#include "platform/ui/navigation_item.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view.h"

namespace platform {

// The bar across the top of a navigation controller's screen: the top item's title centred in
// the bar (between its buttons when they leave too little room), its left button at the left
// edge and its right button at the right edge, drawn in one of the bar styles. A tap on a button
// runs its item's action. Main thread only.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44.0;

    explicit NavigationBar(const Rect& frame = {});
    ~NavigationBar() override;

    const std::shared_ptr<NavigationItem>& topItem() const { return item_; }
    void setTopItem(std::shared_ptr<NavigationItem> item);

    BarStyle barStyle() const { return buttons_->barStyle(); }
    void setBarStyle(BarStyle style) { buttons_->setBarStyle(style); }

    // The label showing the title, and the button showing a bar button item of the top item
    // (nullptr for another item).
    const Label& titleLabel() const { return *title_; }
    Button* buttonForItem(const BarButtonItem* item) const { return buttons_->buttonForItem(item); }

protected:
    void layoutSubviews() override { placeTitle(); }

private:
    friend class NavigationItem;
    // Brings the buttons and the title up to date with the top item.
    void showItem();
    void placeTitle();

    std::shared_ptr<NavigationItem> item_;
    std::shared_ptr<Toolbar> buttons_;  // draws the bar and lays out its two buttons
    std::shared_ptr<Label> title_;
};

}  // namespace platform
