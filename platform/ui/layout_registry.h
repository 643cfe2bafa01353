#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class View;
class ViewController;

// The screen layouts, by name. A layout is code: a function that builds a screen's view tree for
// the controller that owns it and connects the controller's outlets (it knows the controller's
// class), then answers the root view. Registered at start-up, before a screen is made.
class LayoutRegistry {
public:
    using Builder = std::function<std::shared_ptr<View>(ViewController& owner)>;

    static LayoutRegistry& shared();

    // Replaces a layout of the same name.
    void add(std::string name, Builder builder);
    void remove(std::string_view name);
    bool contains(std::string_view name) const;
    // The layout's root view, or nullptr when no layout has the name or it answers no view.
    std::shared_ptr<View> build(std::string_view name, ViewController& owner) const;

private:
    std::map<std::string, Builder, std::less<>> builders_;
};

}  // namespace platform
