#pragma once

#include <memory>
#include <vector>

#include "platform/ui/bar_button_item.h"
#include "platform/ui/view.h"

namespace platform {

class Button;

// The phone's values.
enum class BarStyle { defaultStyle = 0, black = 1, blackTranslucent = 2 };

// A bar of buttons, laid out from left to right with the spaces among them taking up the room
// left over. Each item shows as a button; a tap on it runs the item's action.
class Toolbar : public View {
public:
    static constexpr double kHeight = 44.0;

    explicit Toolbar(const Rect& frame = {});
    ~Toolbar() override;

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items);

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);

    // The button showing `item`; nullptr for a space or an item not on this toolbar.
    Button* buttonForItem(const BarButtonItem* item) const;

protected:
    void draw(DrawingContext& context, const Rect& rect) override;
    void layoutSubviews() override { layoutItems(); }

private:
    friend class BarButtonItem;
    // Brings the buttons up to date with their items and places them.
    void layoutItems();

    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<std::shared_ptr<Button>> buttons_;  // one per item, nullptr for the spaces
    BarStyle barStyle_ = BarStyle::defaultStyle;
};

}  // namespace platform
