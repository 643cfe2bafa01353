#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace platform {

class AlertView;
class TextField;

// Hears which button of an alert was pressed, and when the alert comes and goes. A button press
// is told in this order: clicked, will dismiss, then, on the next turn of the main loop, did
// dismiss; showing is told as will present, then, on the next turn, did present.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    // The cancel button, when there is one, has index 0; the other buttons follow in order.
    virtual void alertView(AlertView& alertView, int clickedButtonAtIndex) = 0;
    virtual void willPresentAlertView(AlertView& /*alertView*/) {}
    virtual void didPresentAlertView(AlertView& /*alertView*/) {}
    virtual void alertViewWillDismiss(AlertView& /*alertView*/, int /*buttonIndex*/) {}
    virtual void alertViewDidDismiss(AlertView& /*alertView*/, int /*buttonIndex*/) {}
};

// A message with buttons over the whole screen, as the phone's alerts: a dimmed screen with a
// box in the middle holding the title, the message, a text field in the text-input styles, and
// the buttons. Pressing a button tells the delegate and takes the alert away. In the text-input
// styles the field takes the keyboard when the alert is shown. Views added to the alert stay on
// it, over the box. Shown alerts are recorded in the AlertLog, so tests can find and answer
// them. Made with std::make_shared. Main thread only.
class AlertView : public View {
public:
    enum class Style { defaultStyle = 0, secureTextInput = 1, plainTextInput = 2 };

    // An empty cancel title means no cancel button. The texts are shown as given.
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles);

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    // The cancel button first, when there is one.
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    // -1 without a cancel button.
    int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }

    Style alertViewStyle() const { return style_; }
    void setAlertViewStyle(Style style);
    // The text field of the text-input styles, and its text.
    const std::shared_ptr<TextField>& textField() const { return field_; }
    const std::string& textFieldText() const;
    void setTextFieldText(std::string text);

    // Records the alert and puts it over the key window (only recorded when there is none).
    void show();
    bool isVisible() const { return visible_; }
    // What pressing a button does: the delegate hears of it, then the alert goes. An index that
    // names no button, or an alert no longer shown, does nothing.
    void clickButtonAtIndex(int index);
    // Takes the alert away as if the button had been pressed, without telling the delegate of a
    // press; nothing when it is not shown.
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The box, in the alert's coordinates.
    Rect boxFrame() const;

protected:
    void draw(DrawingContext& context, const Rect& rect) override;

private:
    friend class AlertLog;
    struct BoxLayout;
    BoxLayout boxLayout() const;
    void placeButtons();
    void placeTextField();
    void dismiss();
    // Tells the delegate on the next turn of the main loop.
    void tellLater(std::function<void(AlertViewDelegate&, AlertView&)> tell);

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    bool hasCancel_;
    Style style_ = Style::defaultStyle;
    std::shared_ptr<TextField> field_;
    std::vector<std::shared_ptr<View>> buttons_;
    bool visible_ = false;
};

}  // namespace platform
