#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/error.h"

namespace platform {

// Opens a URL for the user (a web page, a store page) and answers whether it could hand the URL
// over. Tests put a recorder in its place.
using UrlOpener = std::function<bool(const std::string& url)>;

// Hands the URL to the desktop's opener, xdg-open, and does not wait for it. Answers true once
// the opener has started; a failure to start it is logged and answers false.
UrlOpener desktopUrlOpener();

// Starts `arguments[0]`, looked up in PATH, with `arguments` as its argument vector and no shell
// in between, so no argument is ever read as shell syntax. The caller reaps the child (waitpid).
std::variant<pid_t, Error> spawnWithoutShell(const std::vector<std::string>& arguments);

}  // namespace platform
