/*
 * Starts programs directly from an argument list, and builds on that an opener that passes a URL
 * to the desktop. The opener reports only whether the child process started, and leaves reaping it
 * to a background queue so that the caller does not wait.
 */
#include "platform/services/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"

extern char** environ;

namespace platform {

std::variant<pid_t, Error> spawnWithoutShell(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return Error{"platform.spawn", EINVAL, "Nothing to start"};
    // These pointers refer to the strings in `arguments` and must not outlive them; exec-style
    // calls also need the closing null pointer.
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // The error number is the return value itself; posix_spawnp does not promise to set errno.
    const int result = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (result != 0)
        return Error{"platform.spawn", result,
                     "Cannot start " + arguments[0] + ": " + std::strerror(result)};
    return child;
}

UrlOpener desktopUrlOpener() {
    return [](const std::string& url) {
        auto spawned = spawnWithoutShell({"xdg-open", url});
        if (auto* error = std::get_if<Error>(&spawned)) {
            log("Cannot open " + url + ": " + error->localizedDescription);
            return false;
        }
        // xdg-open hands the URL on and exits soon; waiting for it keeps no zombie behind.
        DispatchQueue::global()->async([child = std::get<pid_t>(spawned)] {
            int status = 0;
            // A signal can interrupt the wait, which is then repeated; any other failure ends it.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        });
        return true;
    };
}

}  // namespace platform
