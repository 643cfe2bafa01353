#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/json_value.h"

namespace platform {

// A crash report as read back from its file.
struct CrashReport {
    std::uint32_t signalNumber = 0;
    std::string programName;
    std::string programVersion;
    std::int64_t crashTime = 0;  // seconds since 1970 (UTC)
    std::int64_t processId = 0;
    std::uint64_t imageBase = 0;
    std::vector<std::uint64_t> frames;  // return addresses, innermost first

    friend bool operator==(const CrashReport&, const CrashReport&) = default;
};

// Decodes a stored report (message kx.CrashReport); nullopt when the bytes are not one.
std::optional<CrashReport> decodeCrashReport(std::span<const unsigned char> bytes);

// The report as the upload sends it: {"signal":11,"signalName":"SIGSEGV","program":...,
// "version":...,"time":"2026-01-02T03:04:05Z","processId":...,"imageBase":"0x...",
// "frames":["0x...",...]}.
Json crashReportJson(const CrashReport& report);

}  // namespace platform
