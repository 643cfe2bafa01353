/*
 * Turns the program's arguments into ProgramOptions or a text saying what is wrong.
 * parseCommandLine deals with the options that take no value, finds the value of each other
 * option, and leaves checking and storing it to apply. Numbers go through numberIn and words
 * through lookUp, both of which give nothing for input they do not accept. Parsing stops at the
 * first error, and when an option is repeated the last one counts.
 */
#include "tools/sample-server/command_line.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstdint>

namespace sample {

namespace {

// Accepts the text only if all of it is a number within low to high, both included. Empty text,
// leading spaces, a plus sign, trailing characters as in 80x and numbers too large for the type
// are refused. Number is deduced from the bounds, so both must have the same type unless it is
// named in the call.
template <typename Number>
std::optional<Number> numberIn(std::string_view text, Number low, Number high) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

template <typename Value>
struct Named {
    std::string_view name;
    Value value;
};

// An empty endpoint stands for all of them, so it is a valid value here and not a failed search.
constexpr std::array kFaultEndpoints{
    Named<std::optional<Endpoint>>{"all", std::nullopt},
    Named<std::optional<Endpoint>>{"planes", Endpoint::Planes},
    Named<std::optional<Endpoint>>{"timesync", Endpoint::TimeSync},
    Named<std::optional<Endpoint>>{"path", Endpoint::FlightPath},
};

constexpr std::array kBodyFaults{
    Named<BodyFault>{"malformed", BodyFault::MalformedJson},
    Named<BodyFault>{"truncated", BodyFault::TruncatedJson},
    Named<BodyFault>{"not-object", BodyFault::NotAnObject},
    Named<BodyFault>{"short-rows", BodyFault::ShortRows},
    Named<BodyFault>{"numbers-as-text", BodyFault::NumbersAsText},
    Named<BodyFault>{"missing-member", BodyFault::MissingMember},
};

// The outer optional tells whether the name was found. For kFaultEndpoints the value is itself an
// optional: "all" gives a filled result holding an empty one, while an unknown name gives an empty
// result. The comparison is exact, including case.
template <typename Value, size_t Count>
std::optional<Value> lookUp(const std::array<Named<Value>, Count>& names, std::string_view name) {
    for (const auto& entry : names) {
        if (entry.name == name) return entry.value;
    }
    return std::nullopt;
}

// Applies one option and its value; gives what is wrong, or nothing.
std::optional<std::string> apply(std::string_view option, std::string_view value,
                                 ProgramOptions& options) {
    const auto invalid = [&] {
        return "invalid value '" + std::string(value) + "' for " + std::string(option);
    };
    if (option == "--port") {
        const auto port = numberIn(value, 0, 65535);
        if (!port) return invalid();
        options.server.port = *port;
    } else if (option == "--aircraft") {
        const auto aircraft = numberIn(value, 0, kMaxAircraft);
        if (!aircraft) return invalid();
        options.server.aircraft = *aircraft;
    } else if (option == "--seed") {
        // The type is named because the literal 0 and UINT64_MAX would deduce different ones. A
        // minus sign is refused for this unsigned type.
        const auto seed = numberIn<uint64_t>(value, 0, UINT64_MAX);
        if (!seed) return invalid();
        options.server.seed = *seed;
    } else if (option == "--delay-ms") {
        // The longest delay is 3,600,000 milliseconds, one hour.
        const auto delay = numberIn(value, 0, 3'600'000);
        if (!delay) return invalid();
        options.faults.delay = std::chrono::milliseconds(*delay);
    } else if (option == "--status") {
        const auto status = numberIn(value, 100, 599);
        if (!status) return invalid();
        options.faults.status = *status;
    } else if (option == "--content-type") {
        if (value.empty()) return invalid();
        options.faults.contentType = std::string(value);
    } else if (option == "--body-fault") {
        const auto fault = lookUp(kBodyFaults, value);
        if (!fault) return invalid();
        options.faults.body = *fault;
    } else if (option == "--message-number") {
        const auto number = numberIn(value, INT_MIN, INT_MAX);
        if (!number) return invalid();
        options.server.message.number = *number;
    } else if (option == "--message-address") {
        if (value.empty()) return invalid();
        options.server.message.address = std::string(value);
    } else if (option == "--fault-endpoint") {
        const auto endpoint = lookUp(kFaultEndpoints, value);
        if (!endpoint) return invalid();
        // Takes off only the outer optional, so "all" stores an empty endpoint.
        options.faultEndpoint = *endpoint;
    } else {
        return "unknown option " + std::string(option);
    }
    return std::nullopt;
}

}  // namespace

// The arguments must not include the program's name, since the first one is already read as an
// option. Values are copied into the options, so the argument texts need to last only for the
// call.
std::variant<ProgramOptions, std::string> parseCommandLine(std::span<const std::string_view> args) {
    ProgramOptions options;
    options.server.logRequests = true;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view option = args[i];
        if (option == "--help" || option == "-h") {
            // Parsing goes on after this, so a later mistake is still reported in place of the
            // help flag.
            options.help = true;
            continue;
        }
        if (option == "--quiet") {
            options.server.logRequests = false;
            continue;
        }
        std::string_view value;
        // Splits at the first equals sign, so a value may contain more of them:
        // --message-address=a=b gives a=b. An equals sign at the end gives an empty value, which
        // apply then judges.
        if (const size_t equals = option.find('='); equals != std::string_view::npos) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like, so in "--port --quiet" the second
            // word is the value of --port and is refused as a number.
            value = args[++i];
        } else {
            // Reached before the name is checked, so an unknown option in last place is also
            // reported as needing a value.
            return std::string(option) + " needs a value";
        }
        if (auto error = apply(option, value, options)) return *error;
    }
    return options;
}

// The limits and defaults are written out by hand in this text. Change them together with
// kMaxAircraft, the option defaults and the name tables above.
std::string usage() {
    return "usage: kestrix-sample-server [options]\n"
           "Serves synthetic live air traffic on 127.0.0.1 and prints its base address.\n"
           "  --port N              port to listen on (default 0: any free port)\n"
           "  --aircraft N          number of aircraft, 0 to 50000 (default 5000)\n"
           "  --seed N              traffic seed (default 1)\n"
           "  --quiet               no log line per request\n"
           "  --message-number N    the number the message page announces (default 1)\n"
           "  --message-address URL the page it announces (default: the sample message)\n"
           "faults, for tests:\n"
           "  --fault-endpoint E    all, planes, timesync or path (default all)\n"
           "  --delay-ms N          delay each reply by N milliseconds\n"
           "  --status N            reply with HTTP status N\n"
           "  --content-type TYPE   reply with this content type\n"
           "  --body-fault F        malformed, truncated, not-object, short-rows,\n"
           "                        numbers-as-text or missing-member\n";
}

}  // namespace sample
