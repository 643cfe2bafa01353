/*
 * Keeps an annotation's observers and tells them when its coordinate or titles change.
 */
#include "platform/map/annotation.h"

#include <algorithm>

namespace platform {

void Annotation::addObserver(Observer* observer) {
    // A repeated add keeps one entry, so each change is told once and one removal is enough.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void Annotation::removeObserver(Observer* observer) {
    std::erase(observers_, observer);
}

void Annotation::notifyCoordinateDidChange() {
    // A copy, so an observer may remove itself while being told.
    const auto observers = observers_;
    for (auto* observer : observers)
        observer->annotationCoordinateDidChange(*this);
}

void Annotation::notifyTitlesDidChange() {
    // Copied here too; an observer added meanwhile first hears of the next change.
    const auto observers = observers_;
    for (auto* observer : observers)
        observer->annotationTitlesDidChange(*this);
}

}  // namespace platform
