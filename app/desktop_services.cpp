/*
 * Chooses and installs the platform services the program uses on the desktop. A fixed position,
 * from the options or else from the user defaults, gives a fixed location provider; without one,
 * GeoClue on the system bus is used. The reminder scheduler also gets the command that starts this
 * program again. This has to run before the launch's nagLocalNote, which schedules through the
 * scheduler set here.
 */
#include "app/desktop_services.h"

#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/location/fixed_location_provider.h"
#include "platform/location/geoclue_provider.h"
#include "platform/location/location_manager.h"
#include "platform/services/user_timer_scheduler.h"

namespace {

std::optional<platform::Coordinate> configuredLocation() {
    const auto text = platform::UserDefaults::standard().stringForKey(kFixedLocationKey);
    if (!text) return std::nullopt;
    const auto coordinate = platform::parseCoordinate(*text);
    // A setting that cannot be parsed is logged and then treated as if there were none, so the
    // choice falls to GeoClue.
    if (!coordinate) {
        platform::log(std::string("Ignoring the setting ") + kFixedLocationKey + " '" + *text +
                      "': not LAT,LON in degrees");
    }
    return coordinate;
}

// What starts this program again, as it runs now.
std::vector<std::string> openCommand(const std::optional<std::filesystem::path>& home) {
    std::error_code error;
    // The link names the running executable, however it was started; if it cannot be read, the
    // bare executable name stands in.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::vector<std::string> command{error ? std::string(platform::Bundle::main().executableName)
                                           : self.string()};
    // Passing on the folder makes the restarted program use the same settings and data.
    if (home) {
        command.push_back("--home");
        command.push_back(home->string());
    }
    return command;
}

}  // namespace

void installDesktopServices(const DesktopServiceOptions& options) {
    const auto fixed = options.location ? options.location : configuredLocation();
    if (fixed) {
        platform::LocationManager::setProvider(
            std::make_shared<platform::FixedLocationProvider>(*fixed));
    } else {
        // GeoClue knows the program by the name of its .desktop file.
        platform::LocationManager::setProvider(platform::GeoClueProvider::onSystemBus(
            std::string(platform::Bundle::main().executableName)));
    }
    const std::string name(platform::Bundle::main().executableName);
    platform::setLocalNotificationScheduler(
        platform::UserTimerScheduler::onSessionBus({name + "-reminder",
                                                    {options.reminderCommand},
                                                    openCommand(options.home),
                                                    options.resourcesFolder}));
}
