#pragma once

#include <array>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

namespace sample {

// The data server's three endpoints.
enum class Endpoint { Planes, TimeSync, FlightPath };
constexpr std::array kEndpoints{Endpoint::Planes, Endpoint::TimeSync, Endpoint::FlightPath};

// How a reply's body is spoiled.
enum class BodyFault {
    None,
    MalformedJson,  // the first ':' becomes '=', so the text is not JSON
    TruncatedJson,  // only the first half of the body is sent (with a matching length)
    NotAnObject,    // the reply wrapped in a one-element JSON array
    ShortRows,      // every second row lacks its last value (aircraft and track rows)
    NumbersAsText,  // every second row, and the clock, give their numbers as JSON texts
    MissingMember,  // the reply object lacks "planes", "servertime" or "path"
};

// Faults of one endpoint. A fault that does not fit the endpoint (short rows of the clock)
// leaves its reply as it is.
struct Faults {
    std::chrono::milliseconds delay{0};        // before the reply is sent
    std::optional<int> status{};               // in place of 200; the body stays as it would be
    std::optional<std::string> contentType{};  // in place of "application/json"
    BodyFault body = BodyFault::None;

    bool operator==(const Faults&) const = default;
};

// The faults in force, per endpoint. Tests change them while the server's threads read them.
class FaultSettings {
  public:
    void set(Endpoint endpoint, Faults faults);
    void setAll(const Faults& faults);
    void clear();
    Faults of(Endpoint endpoint) const;

  private:
    mutable std::mutex mutex_;
    std::array<Faults, kEndpoints.size()> faults_;
};

// The body after the faults that work on its text (malformed, truncated, not an object); the
// other faults are the renderers' to apply.
std::string spoilText(BodyFault fault, std::string body);

}  // namespace sample
