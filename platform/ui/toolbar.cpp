/*
 * Shows bar button items as a row of buttons and shares the leftover width among the flexible
 * spaces. setItems() builds one entry in buttons_ for each item, and layoutItems() then copies the
 * items' present state into the buttons, measures them and places them. The two lists run in
 * parallel, so an index into one must fit the other. Each item also points back to its toolbar, a
 * plain pointer that has to be cleared when the toolbar lets go of it.
 */
#include "platform/ui/toolbar.h"

#include <algorithm>

#include "platform/graphics/drawing_context.h"
#include "platform/ui/bar_button_glyphs.h"
#include "platform/ui/button.h"
#include "platform/ui/screen.h"

namespace platform {
namespace {

constexpr double kMargin = 6.0;
constexpr double kSpacing = 8.0;
constexpr double kButtonHeight = 30.0;
constexpr double kMinimumButtonWidth = 30.0;
const TextStyle kItemFont{"Helvetica-Bold", 12};
constexpr Color kDoneBezelColor = Color::rgba(0.2, 0.45, 0.9, 0.9);

struct BarColors {
    Color lower;
    Color upper;  // the top half's sheen
};

// The default colours are returned after the switch, so a value outside the enum gets them too.
BarColors colorsFor(BarStyle style) {
    switch (style) {
        case BarStyle::black:
            return {Color::gray(0.08), Color::gray(0.18)};
        case BarStyle::blackTranslucent:
            return {Color::gray(0.0, 0.6), Color::gray(0.15, 0.6)};
        case BarStyle::defaultStyle:
            break;
    }
    return {Color::rgba(0.43, 0.52, 0.62), Color::rgba(0.60, 0.67, 0.75)};
}

}  // namespace

Toolbar::Toolbar(const Rect& frame) : View(frame) {}

Toolbar::~Toolbar() {
    for (auto& item : items_) {
        // Items are shared and may outlive the bar. One that has since been given to another
        // toolbar points there, and that link must stay.
        if (item->toolbar_ == this) item->toolbar_ = nullptr;
    }
}

// The old items are let go before the new ones are linked, so an item in both lists ends up
// pointing here. The new items must not be null.
void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    for (auto& item : items_) {
        if (item->toolbar_ == this) item->toolbar_ = nullptr;
    }
    for (auto& button : buttons_) {
        if (button) button->removeFromSuperview();
    }
    items_ = std::move(items);
    buttons_.clear();
    for (auto& item : items_) {
        item->toolbar_ = this;
        if (item->isSpace()) {
            // An empty entry keeps the indices of buttons_ in step with items_.
            buttons_.push_back(nullptr);
            continue;
        }
        auto button = std::make_shared<Button>();
        button->setFont(kItemFont);
        // A plain pointer is enough while the button is on the bar, since items_ holds the item.
        BarButtonItem* shown = item.get();
        button->setAction([shown](Button&) { shown->performAction(); });
        addSubview(button);
        buttons_.push_back(std::move(button));
    }
    layoutItems();
}

void Toolbar::setBarStyle(BarStyle style) {
    barStyle_ = style;
    setNeedsDisplay();
}

Button* Toolbar::buttonForItem(const BarButtonItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item) return buttons_[i].get();
    }
    return nullptr;
}

void Toolbar::layoutItems() {
    const double scale = Screen::scale();
    std::vector<double> widths(items_.size(), 0.0);
    // The margins and the gaps between items; three items give 12 + 16 = 28. Taking at least 1
    // before subtracting keeps an empty bar's unsigned count from wrapping round.
    double used =
        2 * kMargin + kSpacing * static_cast<double>(std::max<size_t>(items_.size(), 1) - 1);
    int flexibleCount = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const BarButtonItem& item = *items_[i];
        if (item.systemItem() == BarButtonSystemItem::flexibleSpace) {
            ++flexibleCount;
            continue;
        }
        if (Button* button = buttons_[i].get()) {
            // The item's own image comes first, then the glyph of its system item, then none.
            button->setImage(item.image()        ? item.image()
                             : item.systemItem() ? glyphForSystemItem(*item.systemItem(), scale)
                                                 : std::nullopt);
            button->setTitle(item.title());
            button->setBordered(item.style() != BarButtonItemStyle::plain);
            button->setBezelColor(item.style() == BarButtonItemStyle::done
                                      ? kDoneBezelColor
                                      : Button::kPlainBezelColor);
            button->setEnabled(item.isEnabled());
            // Measured only now that the button has its image, title and font.
            widths[i] = std::max(button->contentSize().width, kMinimumButtonWidth);
        }
        // A width set on the item overrides the measured one and the minimum; it is also what
        // gives a fixed space its size.
        if (item.width() > 0.0) widths[i] = item.width();
        used += widths[i];
    }
    // In a bar 320 wide with two 50-point buttons around one flexible space, 28 + 100 = 128 are
    // used and the space gets 192. An overfull bar gives it 0.
    const double flexibleWidth =
        flexibleCount > 0 ? std::max(0.0, (bounds().width() - used) / flexibleCount) : 0.0;
    double x = kMargin;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->systemItem() == BarButtonSystemItem::flexibleSpace)
            widths[i] = flexibleWidth;
        if (Button* button = buttons_[i].get()) {
            button->setFrame(
                {x, (bounds().height() - kButtonHeight) / 2.0, widths[i], kButtonHeight});
        }
        x += widths[i] + kSpacing;
    }
}

void Toolbar::draw(DrawingContext& context, const Rect& rect) {
    const BarColors colors = colorsFor(barStyle_);
    context.setFillColor(colors.lower);
    context.fillRect(rect);
    context.setFillColor(colors.upper);
    context.fillRect({rect.minX(), rect.minY(), rect.width(), rect.height() / 2.0});
    context.setFillColor(Color::gray(0.0, 0.5));
    context.fillRect({rect.minX(), rect.minY(), rect.width(), 1.0});
}

}  // namespace platform
