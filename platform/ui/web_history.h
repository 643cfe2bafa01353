#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The pages a web view has shown, oldest first, and where it stands among them. A page reached
// by a new navigation drops every page after the current one; going back or forward only moves.
class WebHistory {
public:
    bool canGoBack() const { return current_ && *current_ > 0; }
    bool canGoForward() const { return current_ && *current_ + 1 < pages_.size(); }
    // The index of the page shown, if any.
    std::optional<std::size_t> current() const { return current_; }
    const std::string& page(std::size_t index) const { return pages_.at(index); }

    // A new page was shown: it follows the current one.
    void visit(std::string url);
    // The page at `index` was shown again.
    void moveTo(std::size_t index) { current_ = index; }

private:
    std::vector<std::string> pages_;
    std::optional<std::size_t> current_;
};

}  // namespace platform
