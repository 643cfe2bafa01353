/*
 * Shows one navigation item as a toolbar with a title label laid over it. Bar and item point at
 * each other: setTopItem links them, and the item calls showItem through its pointer back when its
 * title or buttons change.
 */
#include "platform/ui/navigation_bar.h"

#include <algorithm>

#include "platform/ui/button.h"

namespace platform {
namespace {

constexpr double kTitleGap = 8.0;
const TextStyle kTitleFont{"Helvetica-Bold", 20};

}  // namespace

NavigationBar::NavigationBar(const Rect& frame)
    : View(frame),
      buttons_(std::make_shared<Toolbar>(Rect{{0, 0}, frame.size})),
      title_(std::make_shared<Label>()) {
    buttons_->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    addSubview(buttons_);
    title_->setFont(kTitleFont);
    title_->setTextColor(Color::whiteColor());
    title_->setTextAlignment(TextAlignment::center);
    addSubview(title_);
}

NavigationBar::~NavigationBar() {
    // The item is shared and may outlive the bar, so its raw pointer back is cleared, unless
    // another bar has since taken the item.
    if (item_ && item_->bar_ == this) item_->bar_ = nullptr;
}

void NavigationBar::setTopItem(std::shared_ptr<NavigationItem> item) {
    if (item_ && item_->bar_ == this) item_->bar_ = nullptr;
    item_ = std::move(item);
    if (item_) item_->bar_ = this;
    showItem();
}

void NavigationBar::showItem() {
    std::vector<std::shared_ptr<BarButtonItem>> items;
    if (item_ && item_->leftBarButtonItem()) items.push_back(item_->leftBarButtonItem());
    // Present even without a left button, so that the right one is still pushed to the far edge.
    items.push_back(std::make_shared<BarButtonItem>(BarButtonSystemItem::flexibleSpace));
    if (item_ && item_->rightBarButtonItem()) items.push_back(item_->rightBarButtonItem());
    buttons_->setItems(std::move(items));
    title_->setText(item_ ? item_->title() : std::string());
    placeTitle();
}

void NavigationBar::placeTitle() {
    // As wide as the bar leaves between the buttons, and as far from both edges.
    const double width = bounds().width();
    double inset = kTitleGap;
    if (item_) {
        if (const Button* left = buttonForItem(item_->leftBarButtonItem().get())) {
            inset = std::max(inset, left->frame().maxX() + kTitleGap);
        }
        if (const Button* right = buttonForItem(item_->rightBarButtonItem().get())) {
            inset = std::max(inset, width - right->frame().minX() + kTitleGap);
        }
    }
    // The larger inset serves both sides, which keeps the title centred: in a bar 320 wide, with a
    // left button ending at 60 and a right one starting at 270, it is max(8, 68, 58) = 68, leaving
    // 184.
    title_->setFrame({inset, 0, std::max(0.0, width - 2 * inset), bounds().height()});
}

}  // namespace platform
