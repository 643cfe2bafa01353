#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/error.h"

namespace platform {

// Opens a URL for the user (a web page, a store page). Tests put a recorder in its place.
using UrlOpener = std::function<void(const std::string& url)>;

// Hands the URL to the desktop's opener, xdg-open, and does not wait for it; a failure to start
// it is logged.
UrlOpener desktopUrlOpener();

// Starts `arguments[0]`, looked up in PATH, with `arguments` as its argument vector and no shell
// in between, so no argument is ever read as shell syntax. The caller reaps the child (waitpid).
std::variant<pid_t, Error> spawnWithoutShell(const std::vector<std::string>& arguments);

}  // namespace platform
