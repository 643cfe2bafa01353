/*
 * Keeps one process-wide text clipboard that reads and writes through the installed store if there
 * is one, and otherwise uses its own copy.
 */
#include "platform/ui/pasteboard.h"

namespace platform {

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

std::optional<std::string> Pasteboard::string() const {
    return store_ ? store_->read() : own_;
}

void Pasteboard::setString(const std::string& text) {
    if (store_) {
        store_->write(text);
    } else {
        own_ = text;
    }
}

void Pasteboard::setStore(std::optional<Store> store) {
    // own_ is left as it was, so text set before a store came is back once the store goes.
    store_ = std::move(store);
}

}  // namespace platform
