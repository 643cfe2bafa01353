#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/alert_view.h"
#include "platform/ui/text_field.h"

// The companion of a text prompt: the delegate of its alert and of the text field placed in the
// alert, which records the button that ended the prompt and the text entered, and tells the
// prompt when the alert has gone.
class ModalAlertDelegate final : public platform::AlertViewDelegate,
                                 public platform::TextFieldDelegate {
public:
    // The text field is found in the alert by this tag.
    static constexpr int kTextFieldTag = 1000;
    // The field's centre lies this far above the bottom of the alert's box.
    static constexpr double kFieldRise = 82.0;

    const std::shared_ptr<platform::AlertView>& alertView() const { return alertView_; }
    void setAlertView(std::shared_ptr<platform::AlertView> alert) { alertView_ = std::move(alert); }
    // The button that dismissed the alert: 0 "Cancel", 1 "Ok".
    unsigned index() const { return index_; }
    // The field's text, taken as the alert was dismissed.
    const std::optional<std::string>& inputValue() const { return inputValue_; }
    // True once the alert has gone: the prompt's wait ends on it.
    bool isDismissed() const { return dismissed_; }

    // --- The alert's delegate ---
    void alertView(platform::AlertView& alertView, int clickedButtonAtIndex) override;
    // Places the text field and gives it the keyboard.
    void willPresentAlertView(platform::AlertView& alertView) override;
    void alertViewWillDismiss(platform::AlertView& alertView, int buttonIndex) override;
    void alertViewDidDismiss(platform::AlertView& alertView, int buttonIndex) override;

    // --- The text field's delegate ---
    // Return (the keyboard's Done) ends the prompt as "Ok" does.
    bool textFieldShouldReturn(platform::TextField& field) override;

    // Centres the field in the alert's box, kFieldRise above its bottom.
    void placeTextField();

private:
    platform::TextField* textField() const;

    std::shared_ptr<platform::AlertView> alertView_;
    unsigned index_ = 0;
    std::optional<std::string> inputValue_;
    bool dismissed_ = false;
};

// Asks the user for one line of text in a modal alert and answers it synchronously: the alert,
// titled by the statement, holds a text field whose placeholder is the prompt, and the buttons
// "Cancel" and "Ok". The call waits in a nested run of the main loop, which goes on serving
// timers, queued work and replies, until the alert has gone. Main thread only.
class ModalAlert {
public:
    static constexpr double kFieldWidth = 260.0;
    static constexpr double kFieldHeight = 30.0;

    // The text typed, as typed, when "Ok" or the keyboard's Done ended the prompt; nothing after
    // "Cancel" or for an empty text. The statement is the title as it stands.
    static std::optional<std::string> prompt(std::string_view prompt, std::string_view statement);
};
