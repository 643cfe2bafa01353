/*
 * Appends a visited page: with three pages and index 0 current, a visit leaves two pages and index
 * 1 current.
 */
#include "platform/ui/web_history.h"

namespace platform {

void WebHistory::visit(std::string url) {
    if (current_) pages_.resize(*current_ + 1);
    pages_.push_back(std::move(url));
    current_ = pages_.size() - 1;
}

}  // namespace platform
