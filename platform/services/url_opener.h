#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/error.h"

namespace platform {

// Opens a URL for the user (a web page, a store page) and answers whether it could hand the URL
// over. Tests put a recorder in its place.
using UrlOpener = std::function<bool(const std::string& url)>;

// The desktop's opener, from the xdg-utils package.
inline constexpr std::string_view kDesktopOpenerProgram = "xdg-open";

// Hands the URL to the desktop's opener (`program`, looked up in PATH) and does not wait for it.
// Only http and https addresses are handed on (see isWebAddress); any other is refused with a log
// line, since an address from the settings could otherwise name a local file or program, or,
// starting with "-", be read as one of the opener's options. Answers true once the opener has
// started; a refused address or a failure to start the opener is logged and answers false.
UrlOpener desktopUrlOpener(std::string program = std::string(kDesktopOpenerProgram));


// Starts `arguments[0]`, looked up in PATH, with `arguments` as its argument vector and no shell
// in between, so no argument is ever read as shell syntax. The caller reaps the child (waitpid).
std::variant<pid_t, Error> spawnWithoutShell(const std::vector<std::string>& arguments);

}  // namespace platform
