#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace platform {

class AlertView;

// Hears which button of an alert was pressed.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    // The cancel button, when there is one, has index 0; the other buttons follow in order.
    virtual void alertView(AlertView& alertView, int clickedButtonAtIndex) = 0;
};

// A message with buttons over the whole screen, as the phone's alerts: a dimmed screen with a
// box in the middle holding the title, the message, a text field in the text-input style, and
// the buttons. Pressing a button tells the delegate and takes the alert away. Shown alerts are
// recorded in the AlertLog, so tests can find and answer them. Made with std::make_shared.
// Main thread only.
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
    // The text of the text field of the text-input styles.
    const std::string& textFieldText() const { return fieldText_; }
    void setTextFieldText(std::string text);

    // Records the alert and puts it over the key window (only recorded when there is none).
    void show();
    bool isVisible() const { return visible_; }
    // What pressing a button does: the delegate hears of it, then the alert goes. An index that
    // names no button does nothing.
    void clickButtonAtIndex(int index);

protected:
    void draw(DrawingContext& context, const Rect& rect) override;

private:
    friend class AlertLog;
    struct BoxLayout;
    BoxLayout boxLayout() const;
    void placeButtons();
    void dismiss();

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    bool hasCancel_;
    Style style_ = Style::defaultStyle;
    std::string fieldText_;
    bool visible_ = false;
};

}  // namespace platform
