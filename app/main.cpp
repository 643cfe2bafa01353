// kestrix: the live aircraft map.

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppDelegate.h"
#include "app/command_line.h"
#include "app/desktop_services.h"
#include "app/single_instance.h"
#include "map/map_screen_layout.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/image_catalog.h"
#include "platform/ui/application_main.h"
#include "screens/screen_layouts.h"
#include "traffic/data_server.h"

int main(int argc, char** argv) {
    // A log piped to a reader that has gone away must not end the run: writes to it fail
    // instead, and so do writes to a peer that closed its socket.
    std::signal(SIGPIPE, SIG_IGN);
    platform::RunLoop::main();
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto environment = [](const char* name) -> std::optional<std::string> {
        if (const char* value = std::getenv(name)) return value;
        return std::nullopt;
    };
    const ParsedCommandLine parsed = parseCommandLine(arguments, environment);
    if (const auto exitCode = exitBeforeRunning(parsed, std::cout, std::cerr)) return *exitCode;
    const KestrixOptions& options = std::get<KestrixOptions>(parsed);
    // Held for the whole run; URLs that later starts hand over wait in the main loop until the
    // launch has run.
    const auto claim = claimHome(options, environment, std::cerr);
    if (const int* handedOver = std::get_if<int>(&claim)) return *handedOver;

    if (options.serverURL) setDataServerBaseAddress(*options.serverURL);
    platform::ImageCatalog::shared().setFolders({KX_RESOURCES_DIR});
    registerMapScreenLayout();
    registerScreenLayouts();
    return platform::applicationMain(options.application, [&options] {
        installDesktopServices(
            {options.location, options.application.home, KX_RESOURCES_DIR, KX_REMINDER_COMMAND});
        return std::make_unique<AppDelegate>();
    });
}
