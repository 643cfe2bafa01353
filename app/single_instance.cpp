/*
 * Decides whether this start runs or hands its URL to a program already running for the home.
 * claimHome makes an address from the program's instance folder and the key from homeKey, tries to
 * claim it, and turns the result into a listener, a null listener or an exit code. The caller
 * tells them apart by the variant's type, so a null listener still means that this start runs.
 */
#include "app/single_instance.h"

#include <ostream>

#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "platform/ui/application_main.h"

namespace {

// The data folder names the home: two starts with the same --home, however written, share it.
std::string homeKey(const KestrixOptions& options,
                    const platform::Folders::Environment& environment) {
    std::error_code error;
    // A relative home is resolved against the working directory, which may differ between two
    // starts.
    const platform::Folders folders = options.application.home
                                          ? platform::Folders::underHome(std::filesystem::absolute(
                                                *options.application.home, error))
                                          : platform::Folders::fromEnvironment(environment);
    // weakly_canonical accepts a folder that does not exist yet and resolves links and dots, so
    // "a/../b" and "b" give one key when a is a plain folder. On an error the path is used as it
    // was.
    const auto canonical = std::filesystem::weakly_canonical(folders.data, error);
    return (error ? folders.data : canonical).string();
}

}  // namespace

std::variant<std::unique_ptr<platform::InstanceListener>, int> claimHome(
    const KestrixOptions& options, const platform::Folders::Environment& environment,
    std::ostream& err) {
    const std::string_view program = platform::Bundle::main().executableName;
    const auto address = platform::InstanceAddress::of(
        platform::instanceFolder(program, environment), homeKey(options, environment));
    auto claim = platform::claimInstance(
        address, [](std::string url) { platform::openURLInRunningProgram(url); });

    if (auto* listener = std::get_if<std::unique_ptr<platform::InstanceListener>>(&claim)) {
        return std::move(*listener);
    }
    if (const auto* error = std::get_if<platform::Error>(&claim)) {
        platform::log("Later starts cannot hand their URLs to this one: " +
                      error->localizedDescription);
        return nullptr;
    }
    auto& running = std::get<platform::RunningInstance>(claim);
    const auto& url = options.application.launchURL;
    if (!url) {
        err << program << ": already running for this home; give a URL to hand to it\n";
        return kNotHandedOverExitCode;
    }
    // A returned error means that the hand-over failed; without one, control falls through to exit
    // code 0.
    if (const auto error = running.send(*url)) {
        err << program << ": the URL was not handed to the program running for this home: "
            << error->localizedDescription << "\n";
        return kNotHandedOverExitCode;
    }
    return 0;
}
