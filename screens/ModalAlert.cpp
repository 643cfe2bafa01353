/*
 * Turns an alert's callbacks into a plain function result. prompt() shares one delegate between
 * the alert and its text field, shows the alert and runs the main loop until the delegate reports
 * the dismissal. The delegate stores the button and the text when dismissal begins and raises its
 * flag when it has ended, so both are in place when prompt() reads them.
 */
#include "screens/ModalAlert.h"

#include "platform/foundation/localized.h"
#include "platform/foundation/run_loop.h"

namespace {

constexpr int kCancelIndex = 0;
constexpr int kOkIndex = 1;

}  // namespace

void ModalAlertDelegate::alertView(platform::AlertView&, int) {}

platform::TextField* ModalAlertDelegate::textField() const {
    if (!alertView_) return nullptr;
    // Null before setAlertView() or when the tagged view is not a text field, so callers test the
    // result.
    return dynamic_cast<platform::TextField*>(alertView_->viewWithTag(kTextFieldTag));
}

void ModalAlertDelegate::willPresentAlertView(platform::AlertView&) {
    placeTextField();
    if (auto* field = textField()) field->becomeFirstResponder();
}

void ModalAlertDelegate::alertViewWillDismiss(platform::AlertView&, int buttonIndex) {
    index_ = static_cast<unsigned>(buttonIndex);
    if (auto* field = textField()) {
        field->resignFirstResponder();
        inputValue_ = field->text();
    }
}

void ModalAlertDelegate::alertViewDidDismiss(platform::AlertView&, int) {
    dismissed_ = true;
}

bool ModalAlertDelegate::textFieldShouldReturn(platform::TextField&) {
    // Passing Ok's index makes prompt() treat Return as a press of "Ok".
    if (alertView_) alertView_->dismissWithClickedButtonIndex(kOkIndex, true);
    return true;
}

void ModalAlertDelegate::placeTextField() {
    auto* field = textField();
    if (!field) return;
    const platform::Rect box = alertView_->boxFrame();
    // With the box's bottom edge at y = 200, the field's centre lies at 200 - 82 = 118.
    field->setCenter({box.midX(), box.maxY() - kFieldRise});
}

std::optional<std::string> ModalAlert::prompt(std::string_view prompt, std::string_view statement) {
    auto delegate = std::make_shared<ModalAlertDelegate>();
    // The message's line breaks leave room in the box for the field.
    auto alert = std::make_shared<platform::AlertView>(
        std::string(statement), "\n\n", delegate, platform::localized("Cancel"),
        std::vector<std::string>{platform::localized("Ok")});
    delegate->setAlertView(alert);

    auto field =
        std::make_shared<platform::TextField>(platform::Rect{0, 0, kFieldWidth, kFieldHeight});
    field->setDelegate(delegate);
    field->setPlaceholder(std::string(prompt));
    field->setBorderStyle(platform::TextField::BorderStyle::roundedRect);
    field->setClearButtonMode(platform::TextField::ViewMode::whileEditing);
    field->setTag(ModalAlertDelegate::kTextFieldTag);
    alert->addSubview(field);

    alert->show();
    platform::RunLoop::main().runUntil([&] { return delegate->isDismissed(); });

    std::optional<std::string> result;
    if (delegate->index() != kCancelIndex) result = delegate->inputValue();
    // An empty answer after "Ok" becomes nullopt, so callers cannot tell it from "Cancel".
    if (result && result->empty()) result.reset();
    return result;
}
