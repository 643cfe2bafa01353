#include "platform/services/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/net/http_headers.h"

extern char** environ;

namespace platform {

std::variant<pid_t, Error> spawnWithoutShell(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return Error{"platform.spawn", EINVAL, "Nothing to start"};
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int result = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (result != 0)
        return Error{"platform.spawn", result,
                     "Cannot start " + arguments[0] + ": " + std::strerror(result)};
    return child;
}

bool isWebAddress(std::string_view url) {
    const auto hasScheme = [&](std::string_view scheme) {
        if (url.size() <= scheme.size() + 3) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return url.substr(scheme.size(), 3) == "://";
    };
    if (!hasScheme("http") && !hasScheme("https")) return false;
    const std::string_view host = url.substr(url.find("://") + 3);
    if (host.empty() || host.find_first_of("/?#") == 0) return false;
    return std::ranges::none_of(url, [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

UrlOpener desktopUrlOpener(std::string program) {
    return [program = std::move(program)](const std::string& url) {
        if (!isWebAddress(url)) {
            log("Not opening \"" + withoutControlCharacters(url) +
                "\": only http and https addresses are opened");
            return;
        }
        auto spawned = spawnWithoutShell({program, url});
        if (auto* error = std::get_if<Error>(&spawned)) {
            log("Cannot open " + url + ": the desktop's opener " + program +
                " cannot be started (" + error->localizedDescription + ")" +
                (program == kDesktopOpenerProgram ? "; it comes with the xdg-utils package" : ""));
            return;
        }
        // The opener hands the URL on and exits soon; waiting for it keeps no zombie behind.
        DispatchQueue::global()->async([child = std::get<pid_t>(spawned)] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        });
    };
}

}  // namespace platform
