#pragma once

#include <memory>
#include <string>

#include "platform/ui/bar_button_item.h"

namespace platform {

class NavigationBar;

// What a screen shows in the navigation bar while it is on top: its title in the middle and a
// button on either side. Every view controller has one; a change shows at once in the bar
// showing the item. Main thread only.
class NavigationItem {
public:
    NavigationItem() = default;
    ~NavigationItem();
    NavigationItem(const NavigationItem&) = delete;
    NavigationItem& operator=(const NavigationItem&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);

private:
    friend class NavigationBar;
    void changed();

    std::string title_;
    std::shared_ptr<BarButtonItem> left_;
    std::shared_ptr<BarButtonItem> right_;
    NavigationBar* bar_ = nullptr;  // the bar showing the item, which clears this when it stops
};

}  // namespace platform
