/*
 * Puts an alert over the key window, draws its box and reports its progress to a weakly held
 * delegate. show() records the alert, sizes it to the window, adds buttons and field, and tells
 * the delegate. A pressed button goes through clickButtonAtIndex() to
 * dismissWithClickedButtonIndex() and on to dismiss(), while tellLater() posts the "did" messages
 * to the main run loop. Drawing and placement both take their rectangles from boxLayout(), which
 * works them out anew from the texts, style and bounds on each call.
 */
#include "platform/ui/alert_view.h"

#include "platform/foundation/run_loop.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"
#include "platform/graphics/text.h"
#include "platform/ui/alert_log.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

namespace platform {
namespace {

constexpr double kBoxWidth = 270.0;
constexpr double kPadding = 12.0;
constexpr double kGap = 8.0;
constexpr double kButtonHeight = 40.0;
constexpr double kFieldHeight = 28.0;
constexpr double kCornerRadius = 8.0;
const TextLayout kTitleLayout{{"Helvetica-Bold", 17}, TextAlignment::center, 0};
const TextLayout kMessageLayout{{"Helvetica", 15}, TextAlignment::center, 0};
const TextStyle kFieldFont{"Helvetica", 14};
const TextStyle kButtonFont{"Helvetica-Bold", 16};

}  // namespace

// Rectangles in the alert's coordinates. `buttons` has one entry for each title, in the same
// order, and `field` has meaning only in the text-input styles.
struct AlertView::BoxLayout {
    Rect box;
    Rect title;
    Rect message;
    Rect field;
    std::vector<Rect> buttons;
};

// Starts at the screen's size, so boxFrame() has bounds to centre in before show() adopts the
// window's. The field is created for every style, so its text can be read and set even while it is
// not on the alert.
AlertView::AlertView(std::string title, std::string message,
                     std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : View(Screen::bounds()),
      title_(std::move(title)),
      message_(std::move(message)),
      delegate_(std::move(delegate)),
      hasCancel_(!cancelButtonTitle.empty()),
      field_(std::make_shared<TextField>()) {
    // The cancel title goes in before the others, which is what makes cancelButtonIndex() 0.
    if (hasCancel_) buttonTitles_.push_back(std::move(cancelButtonTitle));
    for (auto& other : otherButtonTitles)
        buttonTitles_.push_back(std::move(other));
    field_->setFont(kFieldFont);
    field_->setBorderStyle(TextField::BorderStyle::line);
    field_->setBackgroundColor(Color::whiteColor());
}

void AlertView::setAlertViewStyle(Style style) {
    style_ = style;
    field_->setSecureTextEntry(style == Style::secureTextInput);
    placeTextField();
    setNeedsDisplay();
}

const std::string& AlertView::textFieldText() const {
    return field_->text();
}

void AlertView::setTextFieldText(std::string text) {
    field_->setText(text);
}

void AlertView::show() {
    // A second call while the alert is up would otherwise record it twice and repeat the
    // delegate's messages.
    if (visible_) return;
    visible_ = true;
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    AlertLog::shared().record(self);
    if (auto window = Application::sharedApplication().keyWindow()) {
        // The frame must be set before the buttons and field are placed, since their positions are
        // centred in bounds().
        setFrame(window->bounds());
        placeButtons();
        placeTextField();
        window->addSubview(self);
    }
    // In the window already, so that what the delegate places can take the keyboard.
    if (auto delegate = delegate_.lock()) delegate->willPresentAlertView(*this);
    // Comes after willPresentAlertView, so in the text-input styles the alert's own field asks for
    // the keyboard last.
    if (style_ != Style::defaultStyle) field_->becomeFirstResponder();
    tellLater(
        [](AlertViewDelegate& delegate, AlertView& alert) { delegate.didPresentAlertView(alert); });
}

void AlertView::clickButtonAtIndex(int index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return;
    // Holds the alert through the delegate's call, which may release the other references to it.
    auto keepAlive = shared_from_this();
    if (auto delegate = delegate_.lock()) delegate->alertView(*this, index);
    // If the delegate has already dismissed the alert in its callback, visible_ is false and this
    // does nothing, so the dismissal is not told twice.
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool /*animated*/) {
    if (!visible_) return;
    auto keepAlive = shared_from_this();
    // Told while the alert is still visible and in its window; only then does dismiss() take it
    // away.
    if (auto delegate = delegate_.lock()) delegate->alertViewWillDismiss(*this, index);
    dismiss();
    tellLater([index](AlertViewDelegate& delegate, AlertView& alert) {
        delegate.alertViewDidDismiss(alert, index);
    });
}

// Tells nobody. AlertLog::clear() relies on this to remove alerts without an answer.
void AlertView::dismiss() {
    visible_ = false;
    removeFromSuperview();
}

void AlertView::tellLater(std::function<void(AlertViewDelegate&, AlertView&)> tell) {
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    // The posted task holds the alert itself, so it lives until the message is told, even if it
    // has left the window and the log. The delegate is looked up only when the task runs, and one
    // that has gone by then is skipped.
    RunLoop::main().post([self, tell = std::move(tell)] {
        if (auto delegate = self->delegate_.lock()) tell(*delegate, *self);
    });
}

Rect AlertView::boxFrame() const {
    return boxLayout().box;
}

// Stacks the parts downwards from y = kPadding as if the box stood at the origin, then centres the
// box and shifts every part by its corner. The height is known only after stacking, so the shift
// has to come last.
AlertView::BoxLayout AlertView::boxLayout() const {
    BoxLayout layout;
    const double inner = kBoxWidth - 2 * kPadding;
    double y = kPadding;
    // Advances the shared y, so the order of the calls is the order on screen. An empty text takes
    // neither height nor gap, and the next part moves up into its place.
    auto textBlock = [&](const std::string& text, const TextLayout& textLayout) {
        if (text.empty()) return Rect{kPadding, y, inner, 0};
        const Rect block{kPadding, y, inner, measureText(text, textLayout, inner).height};
        y += block.height() + kGap;
        return block;
    };
    layout.title = textBlock(title_, kTitleLayout);
    layout.message = textBlock(message_, kMessageLayout);
    if (style_ != Style::defaultStyle) {
        layout.field = {kPadding, y, inner, kFieldHeight};
        y += kFieldHeight + kGap;
    }
    // Two buttons stand side by side, any other number one above the other.
    if (buttonTitles_.size() == 2) {
        // The inner width is 270 - 24 = 246, so each half is (246 - 8) / 2 = 119. The second
        // button starts at 12 + 119 + 8 = 139 and ends at 258, 12 short of the box's edge.
        const double half = (inner - kGap) / 2.0;
        layout.buttons = {{kPadding, y, half, kButtonHeight},
                          {kPadding + half + kGap, y, half, kButtonHeight}};
        y += kButtonHeight + kGap;
    } else {
        for (size_t i = 0; i < buttonTitles_.size(); ++i) {
            layout.buttons.push_back({kPadding, y, inner, kButtonHeight});
            y += kButtonHeight + kGap;
        }
    }
    // Swaps the gap left after the last part for the bottom padding. With a title 20 high, a
    // message 18 high and two buttons, y ends at 12 + 28 + 26 + 48 = 114, and the height is 114 -
    // 8 + 12 = 118.
    const double height = y - kGap + kPadding;
    layout.box = {bounds().midX() - kBoxWidth / 2.0, bounds().midY() - height / 2.0, kBoxWidth,
                  height};
    for (Rect* part : {&layout.title, &layout.message, &layout.field}) {
        *part = part->offsetBy(layout.box.minX(), layout.box.minY());
    }
    for (Rect& button : layout.buttons)
        button = button.offsetBy(layout.box.minX(), layout.box.minY());
    return layout;
}

void AlertView::placeButtons() {
    // An alert can be shown again after it was dismissed, so the buttons of the earlier showing
    // are removed first.
    for (const auto& button : buttons_)
        button->removeFromSuperview();
    buttons_.clear();
    const BoxLayout layout = boxLayout();
    for (size_t i = 0; i < buttonTitles_.size(); ++i) {
        auto button = std::make_shared<Button>(layout.buttons[i]);
        button->setTitle(buttonTitles_[i]);
        button->setFont(kButtonFont);
        button->setBordered(true);
        const int index = static_cast<int>(i);
        // A plain `this` avoids a cycle, as the alert owns its buttons and they own their actions.
        button->setAction([this, index](Button&) { clickButtonAtIndex(index); });
        addSubview(button);
        buttons_.push_back(std::move(button));
    }
}

// Runs both on a change of style and in show(), because the field's place depends on the style and
// on the bounds.
void AlertView::placeTextField() {
    if (style_ == Style::defaultStyle) {
        field_->removeFromSuperview();
        return;
    }
    field_->setFrame(boxLayout().field);
    // A field already on the alert is only moved, not added a second time.
    if (!field_->superview()) addSubview(field_);
}

void AlertView::draw(DrawingContext& context, const Rect& rect) {
    context.setFillColor(Color::gray(0.0, 0.4));
    context.fillRect(rect);
    // Taken from the same layout as the buttons and field, which are subviews and not drawn here.
    const BoxLayout layout = boxLayout();
    const Path box = Path::roundedRect(layout.box, kCornerRadius);
    context.setFillColor(Color::rgba(0.05, 0.1, 0.3, 0.92));
    context.fillPath(box);
    context.setStrokeColor(Color::gray(1.0, 0.9));
    context.setLineWidth(2.0);
    context.strokePath(box);
    drawText(context, title_, kTitleLayout, layout.title, Color::whiteColor());
    drawText(context, message_, kMessageLayout, layout.message, Color::whiteColor());
}

}  // namespace platform
