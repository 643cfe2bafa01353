/*
 * Keeps a map from names to builder functions for the whole program and runs a builder when its
 * screen is wanted.
 */
#include "platform/ui/layout_registry.h"

#include "platform/ui/view.h"

namespace platform {

LayoutRegistry& LayoutRegistry::shared() {
    static LayoutRegistry registry;
    return registry;
}

void LayoutRegistry::add(std::string name, Builder builder) {
    builders_.insert_or_assign(std::move(name), std::move(builder));
}

// An unknown name is ignored.
void LayoutRegistry::remove(std::string_view name) {
    if (auto found = builders_.find(name); found != builders_.end()) builders_.erase(found);
}

bool LayoutRegistry::contains(std::string_view name) const {
    return builders_.contains(name);
}

// The builder runs anew at each call, so nothing is cached between two screens of one name.
std::shared_ptr<View> LayoutRegistry::build(std::string_view name, ViewController& owner) const {
    auto found = builders_.find(name);
    if (found == builders_.end()) return nullptr;
    return found->second(owner);
}

}  // namespace platform
