#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/foundation/folders.h"
#include "platform/map/geometry.h"
#include "platform/ui/application_main.h"

// What the kestrix command line asks for. Reading it applies nothing.
struct KestrixOptions {
    platform::ApplicationOptions application;
    std::optional<std::string> serverURL;  // the data server's base address
    // Where the device stands, in place of the desktop's location service.
    std::optional<platform::Coordinate> location;
    bool help = false;
};

// The options, or what is wrong with the command line.
using ParsedCommandLine = std::variant<KestrixOptions, std::string>;

// Reads the program's arguments (without the program's name). An option takes its value as the
// next argument or after '='; a later option of the same name wins. One argument that is not an
// option is a URL to start with. KESTRIX_HOME, read through `environment`, stands for --home
// when that is not given.
ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments,
                                   const platform::Folders::Environment& environment);

std::string commandLineUsage();

// The exit code for a command line that cannot be used.
inline constexpr int kCommandLineErrorExitCode = 2;

// What the program does before it runs, as the command line asks: for --help, the usage on `out`
// and 0; for a wrong command line, the error and the usage on `err` and 2. Nothing when the
// program should run.
std::optional<int> exitBeforeRunning(const ParsedCommandLine& parsed, std::ostream& out,
                                     std::ostream& err);
