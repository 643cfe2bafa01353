/*
 * Keeps a weak pointer to the view being typed into and sends it text and keys. Each use goes
 * through firstResponder(), which checks that the view still belongs to this window.
 */
#include <utility>

#include "platform/ui/window.h"

// The window's keyboard: the first responder and what is typed for it.

namespace platform {
namespace {

// Null for a null view too, so typing without a first responder does nothing.
KeyResponder* responderOf(View* view) {
    return dynamic_cast<KeyResponder*>(view);
}

}  // namespace

View* Window::firstResponder() const {
    auto responder = firstResponder_.lock();
    return responder && responder->window() == this ? responder.get() : nullptr;
}

bool Window::makeFirstResponder(View& view) {
    if (firstResponder() == &view) return true;
    if (!responderOf(&view) || view.window() != this) return false;
    // Taken from the stored pointer, not firstResponder(), so a view that has left the window is
    // still told that it resigned.
    auto previous = firstResponder_.lock();
    firstResponder_ = view.shared_from_this();
    if (previous) responderOf(previous.get())->didResignFirstResponder();
    responderOf(&view)->didBecomeFirstResponder();
    return true;
}

void Window::resignFirstResponder() {
    // Cleared before the view is told, so a nested call from its callback finds nothing to resign.
    auto previous = std::exchange(firstResponder_, {}).lock();
    if (previous) responderOf(previous.get())->didResignFirstResponder();
}

void Window::insertText(std::string_view text) {
    if (KeyResponder* responder = responderOf(firstResponder())) responder->insertText(text);
}

void Window::keyPressed(const KeyPress& key) {
    if (KeyResponder* responder = responderOf(firstResponder())) responder->keyPressed(key);
}

}  // namespace platform
