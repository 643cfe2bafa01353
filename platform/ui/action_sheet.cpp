/*
 * Shows a dimming sheet over a view, with a panel of buttons along its bottom, and reports the
 * chosen index to a weakly held delegate. showInView() retires any sheet already up, takes the
 * view's bounds and builds the buttons; each button's action leads to clickButtonAtIndex(), which
 * removes the sheet and then tells the delegate. panelFrame() gives both placeButtons() and draw()
 * their geometry, so buttons and background line up.
 */
#include "platform/ui/action_sheet.h"

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/text.h"
#include "platform/ui/button.h"

namespace platform {
namespace {

constexpr double kPadding = 12.0;
constexpr double kGap = 8.0;
constexpr double kButtonHeight = 40.0;
constexpr double kTitleHeight = 22.0;
const TextLayout kTitleLayout{{"Helvetica", 14}, TextAlignment::center, 0};
const TextStyle kButtonFont{"Helvetica-Bold", 16};

// The sheet on screen; only the main thread touches it.
std::weak_ptr<ActionSheet>& current() {
    // Weak, so this variable does not keep a sheet alive once its owners have let go of it.
    static std::weak_ptr<ActionSheet> sheet;
    return sheet;
}

}  // namespace

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)),
      delegate_(std::move(delegate)),
      buttonTitles_(std::move(otherButtonTitles)),
      hasCancel_(!cancelButtonTitle.empty()) {
    if (hasCancel_) buttonTitles_.push_back(std::move(cancelButtonTitle));
}

void ActionSheet::setActionSheetStyle(Style style) {
    style_ = style;
    setNeedsDisplay();
}

void ActionSheet::showInView(View& view) {
    // The earlier sheet is removed directly, not through clickButtonAtIndex(), so its delegate
    // hears nothing. Showing the same sheet again skips this.
    if (auto earlier = shown(); earlier && earlier.get() != this) {
        earlier->visible_ = false;
        earlier->removeFromSuperview();
    }
    auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    current() = self;
    visible_ = true;
    // The frame is set first, because placeButtons() measures the panel from bounds().
    setFrame(view.bounds());
    placeButtons();
    view.addSubview(self);
}

void ActionSheet::clickButtonAtIndex(int index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return;
    // Leaving the superview may drop the last other owner, and *this is still needed for the
    // delegate call.
    auto keepAlive = shared_from_this();
    visible_ = false;
    removeFromSuperview();
    if (auto delegate = delegate_.lock()) delegate->actionSheet(*this, index);
}

std::shared_ptr<ActionSheet> ActionSheet::shown() {
    auto sheet = current().lock();
    // The flag is checked as well, since the program may still hold a sheet that has been taken
    // away.
    return sheet && sheet->visible_ ? sheet : nullptr;
}

double ActionSheet::panelHeight() const {
    const double titles = title_.empty() ? 0.0 : kTitleHeight + kGap;
    // Each button brings a gap and the last one's is taken off. With a title, two other buttons
    // and a cancel button: 12 + 30 + (3 * 48 - 8) + 8 + 12 = 198.
    const double buttons = numberOfButtons() * (kButtonHeight + kGap) - kGap;
    // The cancel button stands a gap further down.
    return kPadding + titles + buttons + (hasCancel_ ? kGap : 0.0) + kPadding;
}

Rect ActionSheet::panelFrame() const {
    const double height = panelHeight();
    return {0, bounds().height() - height, bounds().width(), height};
}

void ActionSheet::placeButtons() {
    for (const auto& button : buttons_)
        button->removeFromSuperview();
    buttons_.clear();
    const Rect panel = panelFrame();
    double y = panel.minY() + kPadding + (title_.empty() ? 0.0 : kTitleHeight + kGap);
    for (int index = 0; index < numberOfButtons(); ++index) {
        // The same extra gap that panelHeight() counts; the two must change together. In the
        // 198-high panel the cancel button spans 146 to 186, leaving the padding of 12.
        if (index == cancelButtonIndex()) y += kGap;
        auto button = std::make_shared<Button>(
            Rect{kPadding, y, panel.width() - 2 * kPadding, kButtonHeight});
        button->setTitle(buttonTitles_[static_cast<std::size_t>(index)]);
        button->setFont(kButtonFont);
        button->setBordered(true);
        // Captures a plain `this`: the sheet owns the button and the button its action, so a
        // shared pointer here would form a cycle.
        button->setAction([this, index](Button&) { clickButtonAtIndex(index); });
        addSubview(button);
        buttons_.push_back(std::move(button));
        y += kButtonHeight + kGap;
    }
}

void ActionSheet::draw(DrawingContext& context, const Rect& rect) {
    context.setFillColor(Color::gray(0.0, 0.4));
    context.fillRect(rect);
    const Rect panel = panelFrame();
    // Only blackTranslucent lets the dimmed view show through; the automatic and default styles
    // share the opaque blue-grey.
    const double alpha = style_ == Style::blackTranslucent ? 0.8 : 1.0;
    context.setFillColor(style_ == Style::blackTranslucent || style_ == Style::blackOpaque
                             ? Color::gray(0.0, alpha)
                             : Color::rgba(0.35, 0.4, 0.5, 1.0));
    context.fillRect(panel);
    if (!title_.empty()) {
        drawText(context, title_, kTitleLayout,
                 {kPadding, panel.minY() + kPadding, panel.width() - 2 * kPadding, kTitleHeight},
                 Color::whiteColor());
    }
}

}  // namespace platform
