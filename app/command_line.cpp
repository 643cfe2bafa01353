/*
 * Turns the program's arguments into a KestrixOptions or an error text, and decides whether the
 * program ends before it runs. parseCommandLine walks the arguments once, handling the URL and the
 * flags itself and looking up the rest in kValueOptions, whose entries check a value and store it.
 * The first problem found ends the parse with its message. exitBeforeRunning then takes that
 * result and prints the error or the usage.
 */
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
// The longest wait for a screenshot: a day. A longer one is a mistake, and a huge one would
// never end.
constexpr double kMaxScreenshotDelay = 24 * 60 * 60;
constexpr unsigned kMaxPort = 65535;

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// A screenshot delay in seconds: a plain decimal number from 0 to kMaxScreenshotDelay.
std::optional<double> screenshotDelayIn(std::string_view text) {
    // from_chars ignores the locale and takes no leading blanks or plus sign. In fixed form it
    // stops at an exponent, so "1e3" reads 1, leaves end at the e and is refused, while "2.5" is
    // used up whole and gives 2.5.
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // from_chars also reads "inf" and "nan", and a NaN would pass both range comparisons, hence
    // the isfinite test.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0 || value > kMaxScreenshotDelay) {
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
        // The cast matters where char is signed: bytes of 0x80 and above would be negative there
        // and count as control characters.
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f') return false;
    }
    return true;
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The scheme of `text` in lower case ("HTTP://h" gives "http"), or "" when it has none.
std::string lowerCaseScheme(std::string_view text) {
    // The first colon has to start "://", so "host:80" and "mailto:a" both give the empty text.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || text.substr(colon).substr(0, 3) != "://") return "";
    std::string scheme(text.substr(0, colon));
    for (char& c : scheme)
        c = asciiLower(c);
    return scheme;
}

// Whether the port of an address's authority, when it names one, is a number from 1 to 65535.
bool hasUsablePort(std::string_view url) {
    std::string_view authority = url.substr(url.find("://") + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    // An IPv6 host is bracketed and holds colons of its own.
    const size_t hostEnd = authority.starts_with('[') ? authority.find(']') : 0;
    // The search starts at the closing bracket, so in "[::1]:8080" it skips the colons at 1 and 2
    // and finds the one at 5.
    const size_t colon = authority.find(':', hostEnd == std::string_view::npos ? 0 : hostEnd);
    // An address without a port is accepted; "h:" with nothing after the colon is refused below.
    if (colon == std::string_view::npos) return true;
    const std::string_view digits = authority.substr(colon + 1);
    unsigned port = 0;
    // Parsing into an unsigned refuses a minus sign, and a number too large for the type comes
    // back as an error instead of wrapping.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    return !digits.empty() && error == std::errc() && end == digits.data() + digits.size() &&
           port >= 1 && port <= kMaxPort;
}

// An http or https address (the scheme in any letter case) with a host and a usable port,
// with its scheme written in lower case; nullopt when `text` is not one.
std::optional<std::string> serverURLIn(std::string_view text) {
    const std::string scheme = lowerCaseScheme(text);
    // The order counts: the scheme test comes first, so hasUsablePort, which relies on finding
    // "://", is reached only with a text that holds it.
    if ((scheme != "http" && scheme != "https") || !hasNoSpaceOrControl(text) ||
        platform::hostOfUrl(text).empty() || !hasUsablePort(text)) {
        return std::nullopt;
    }
    return scheme + std::string(text.substr(scheme.size()));
}

// An option that takes a value: its name, what the value must be, and how it is applied
// (false when the value is not of that kind).
struct ValueOption {
    std::string_view name;
    std::string_view expected;
    bool (*apply)(std::string_view value, KestrixOptions& options);
};

// parseCommandLine finds an entry here by its name, so a new option needs an entry and a line in
// commandLineUsage. The lambdas must capture nothing, or they would not convert to the plain
// function pointer in apply.
constexpr ValueOption kValueOptions[] = {
    {"--screenshot", "a file name",
     [](std::string_view value, KestrixOptions& options) {
         if (value.empty()) return false;
         options.application.screenshot = std::string(value);
         return true;
     }},
    {"--after", "seconds, 0 to 86400",
     [](std::string_view value, KestrixOptions& options) {
         const auto seconds = screenshotDelayIn(value);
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
         auto address = serverURLIn(value);
         if (!address) return false;
         options.serverURL = std::move(*address);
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
            // Unlike a repeated option, a second URL is an error instead of replacing the first.
            if (options.application.launchURL) return "only one URL can be given";
            options.application.launchURL = std::string(option);
            continue;
        }
        if (option == "--help" || option == "-h") {
            // Parsing goes on after --help, so a mistake elsewhere on the line still yields the
            // error.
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
            // The flag comparisons above match the bare names, so a flag with a value gets this
            // far and would be reported as unknown without this test.
            if (option == "--headless" || option == "--help") {
                return std::string(option) + " takes no value";
            }
        }
        const ValueOption* known = valueOptionNamed(option);
        if (!known) return "unknown option " + std::string(option);
        if (!value) {
            // The next argument is taken as the value whatever it starts with, so "--location
            // -33.9,151.2" works without '='. Advancing i keeps it from being read again as an
            // option.
            if (i + 1 == arguments.size()) return std::string(option) + " needs a value";
            value = arguments[++i];
        }
        if (!known->apply(*value, options)) {
            return "invalid value '" + std::string(*value) + "' for " + std::string(option) + " (" +
                   std::string(known->expected) + ")";
        }
        afterGiven = afterGiven || option == "--after";
    }
    // Checked after the loop because --after may stand before --screenshot.
    if (afterGiven && !options.application.screenshot) return "--after needs --screenshot";
    if (!options.application.home) {
        // An empty KESTRIX_HOME counts as unset.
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
           "  --after SECONDS     when to write the screenshot: 0 to 86400 seconds after the\n"
           "                      start (default 5)\n"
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
    // The error case goes first: std::get below throws when the variant holds the text.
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
