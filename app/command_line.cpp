#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include "app/launch_url.h"
#include "platform/foundation/bundle.h"
#include "platform/location/fixed_location_provider.h"
#include "platform/net/url_resolution.h"

namespace {

constexpr size_t kMaxDeviceModelLength = 64;

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// A time in seconds: a plain decimal number, not negative.
std::optional<double> secondsIn(std::string_view text) {
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0) {
        return std::nullopt;
    }
    return value;
}

// A model identifier goes into request headers, so it keeps to the characters models use
// ("iPhone1,2", "x86_64").
bool isDeviceModel(std::string_view text) {
    if (text.empty() || text.size() > kMaxDeviceModelLength) return false;
    for (const char c : text) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != ',' && c != '.' && c != '_' && c != '-') {
            return false;
        }
    }
    return true;
}

bool hasNoSpaceOrControl(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f') return false;
    }
    return true;
}

// An http or https address with a host.
bool isServerURL(std::string_view text) {
    return (text.starts_with("http://") || text.starts_with("https://")) &&
           hasNoSpaceOrControl(text) && !platform::hostOfUrl(text).empty();
}

// An option that takes a value: its name, what the value must be, and how it is applied
// (false when the value is not of that kind).
struct ValueOption {
    std::string_view name;
    std::string_view expected;
    bool (*apply)(std::string_view value, KestrixOptions& options);
};

constexpr ValueOption kValueOptions[] = {
    {"--screenshot", "a file name",
     [](std::string_view value, KestrixOptions& options) {
         if (value.empty()) return false;
         options.application.screenshot = std::string(value);
         return true;
     }},
    {"--after", "seconds, 0 or more",
     [](std::string_view value, KestrixOptions& options) {
         const auto seconds = secondsIn(value);
         if (seconds) options.application.screenshotDelay = *seconds;
         return seconds.has_value();
     }},
    {"--home", "a folder",
     [](std::string_view value, KestrixOptions& options) {
         if (value.empty()) return false;
         options.application.home = std::string(value);
         return true;
     }},
    {"--server", "an http or https address",
     [](std::string_view value, KestrixOptions& options) {
         if (!isServerURL(value)) return false;
         options.serverURL = std::string(value);
         return true;
     }},
    {"--scale", "1 or 2",
     [](std::string_view value, KestrixOptions& options) {
         if (value != "1" && value != "2") return false;
         options.application.scale = value == "2" ? 2.0 : 1.0;
         return true;
     }},
    {"--location", "LAT,LON in degrees, such as 51.5,-0.1",
     [](std::string_view value, KestrixOptions& options) {
         options.location = platform::parseCoordinate(value);
         return options.location.has_value();
     }},
    {"--device", "a model identifier such as iPhone1,2",
     [](std::string_view value, KestrixOptions& options) {
         if (!isDeviceModel(value)) return false;
         options.application.deviceModel = std::string(value);
         return true;
     }},
};

const ValueOption* valueOptionNamed(std::string_view name) {
    for (const auto& option : kValueOptions) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

}  // namespace

ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments,
                                   const platform::Folders::Environment& environment) {
    KestrixOptions options;
    bool afterGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view option = arguments[i];
        if (!option.starts_with('-')) {
            if (!splitURL(option)) {
                return "'" + std::string(option) + "' is neither an option nor a URL";
            }
            if (options.application.launchURL) return "only one URL can be given";
            options.application.launchURL = std::string(option);
            continue;
        }
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (option == "--headless") {
            options.application.headless = true;
            continue;
        }
        std::optional<std::string_view> value;
        if (const size_t equals = option.find('='); equals != std::string_view::npos) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
            if (option == "--headless" || option == "--help") {
                return std::string(option) + " takes no value";
            }
        }
        const ValueOption* known = valueOptionNamed(option);
        if (!known) return "unknown option " + std::string(option);
        if (!value) {
            if (i + 1 == arguments.size()) return std::string(option) + " needs a value";
            value = arguments[++i];
        }
        if (!known->apply(*value, options)) {
            return "invalid value '" + std::string(*value) + "' for " + std::string(option) + " (" +
                   std::string(known->expected) + ")";
        }
        afterGiven = afterGiven || option == "--after";
    }
    if (afterGiven && !options.application.screenshot) return "--after needs --screenshot";
    if (!options.application.home) {
        if (auto home = environment("KESTRIX_HOME"); home && !home->empty()) {
            options.application.home = *home;
        }
    }
    return options;
}

std::string commandLineUsage() {
    const std::string name(platform::Bundle::main().executableName);
    return "usage: " + name +
           " [options] [URL]\n"
           "Shows the aircraft in flight on a live map, in a window that stands for a phone's\n"
           "screen: the mouse is the finger, the wheel pinches.\n"
           "  --headless          draw off screen, with no window (as where there is no display)\n"
           "  --screenshot FILE   write the screen to FILE as a PNG, then exit\n"
           "  --after SECONDS     when to write the screenshot, after the start (default 5)\n"
           "  --home DIR          keep settings and data under DIR (default: $KESTRIX_HOME, or\n"
           "                      else the XDG folders)\n"
           "  --server URL        the data server's base address (default: the sample data\n"
           "                      server on this machine)\n"
           "  --scale 1|2         the screen's scale; 2 draws each point as 2 x 2 pixels\n"
           "  --location LAT,LON  stand there instead of asking the desktop's location\n"
           "                      service, e.g. 51.5,-0.1\n"
           "  --device MODEL      the device model to run as, e.g. iPhone1,2\n"
           "  --help              show this and exit\n"
           "  URL                 a URL to start with, e.g. kskestrix://?flight=BAW123; when\n"
           "                      kestrix runs for this home already, it is handed to that\n"
           "                      program and this start ends\n";
}

std::optional<int> exitBeforeRunning(const ParsedCommandLine& parsed, std::ostream& out,
                                     std::ostream& err) {
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        err << platform::Bundle::main().executableName << ": " << *error << "\n"
            << commandLineUsage();
        return kCommandLineErrorExitCode;
    }
    if (std::get<KestrixOptions>(parsed).help) {
        out << commandLineUsage();
        return 0;
    }
    return std::nullopt;
}
