#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "tools/sample-server/faults.h"
#include "tools/sample-server/sample_server.h"

namespace sample {

struct ProgramOptions {
    ServerOptions server;
    std::optional<Endpoint> faultEndpoint;  // every endpoint when absent
    Faults faults;
    bool help = false;
};

// Reads the program's arguments (without the program name); gives the options or what is wrong
// with them. Options take their value as the next argument or after '='.
std::variant<ProgramOptions, std::string> parseCommandLine(std::span<const std::string_view> args);

std::string usage();

}  // namespace sample
