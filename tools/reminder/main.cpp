// kestrix-reminder: shows a scheduled notification of the program through the desktop's
// notification service and starts the program when the user opens it. The user's service
// manager starts it at each firing of the notification's timer.
//
//   kestrix-reminder --not-before SECONDS --body TEXT --action TEXT [--sound FILE]
//                    -- PROGRAM [ARGUMENT...]
//
// A firing more than an hour before --not-before (seconds since 1970) is a monthly firing ahead
// of the first date, and shows nothing.

#include <sys/wait.h>

#include <charconv>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/services/desktop_notifications.h"
#include "platform/services/url_opener.h"

namespace {

constexpr double kEarlySlack = 3600;

struct Options {
    double notBefore = 0;
    platform::DesktopNotification notification;
    std::vector<std::string> openCommand;
};

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    bool dateGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--") {
            options.openCommand.assign(argv + i + 1, argv + argc);
            break;
        }
        if (i + 1 == argc) return std::nullopt;
        const std::string value = argv[++i];
        if (option == "--not-before") {
            long long seconds = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
            options.notBefore = static_cast<double>(seconds);
            dateGiven = true;
        } else if (option == "--body") {
            options.notification.body = value;
        } else if (option == "--action") {
            options.notification.actionTitle = value;
        } else if (option == "--sound") {
            options.notification.soundFile = value;
        } else {
            return std::nullopt;
        }
    }
    if (!dateGiven || options.openCommand.empty()) return std::nullopt;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    auto options = parse(argc, argv);
    if (!options) {
        std::cerr << "usage: kestrix-reminder --not-before SECONDS --body TEXT --action TEXT "
                     "[--sound FILE] -- PROGRAM [ARGUMENT...]\n";
        return 2;
    }
    if (static_cast<double>(std::time(nullptr)) + kEarlySlack < options->notBefore) return 0;

    auto opened = platform::DbusConnection::session();
    if (auto* error = std::get_if<platform::Error>(&opened)) {
        std::cerr << "kestrix-reminder: no session bus: " << error->localizedDescription << "\n";
        return 1;
    }
    const platform::Bundle& bundle = platform::Bundle::main();
    options->notification.applicationName = std::string(bundle.displayName);
    options->notification.desktopId = std::string(bundle.executableName);
    options->notification.summary = std::string(bundle.displayName);
    platform::DesktopNotifications notifications(
        std::get<std::shared_ptr<platform::DbusConnection>>(opened));
    const auto shown = notifications.show(options->notification);
    if (const auto* error = std::get_if<platform::Error>(&shown)) {
        std::cerr << "kestrix-reminder: the notification was not shown: "
                  << error->localizedDescription << "\n";
        return 1;
    }
    if (notifications.waitForAnswer(std::get<std::uint32_t>(shown)) ==
        platform::DesktopNotifications::Answer::dismissed) {
        return 0;
    }
    const auto started = platform::spawnWithoutShell(options->openCommand);
    if (const auto* error = std::get_if<platform::Error>(&started)) {
        std::cerr << "kestrix-reminder: " << error->localizedDescription << "\n";
        return 1;
    }
    // The program runs on by itself; this command's service ends here.
    return 0;
}
