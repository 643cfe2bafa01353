#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// The fields of one crash report, as the crash handler has them at hand.
struct CrashReportFields {
    std::uint32_t signalNumber = 0;
    std::string_view programName;
    std::string_view programVersion;
    std::int64_t crashTime = 0;  // seconds since 1970 (UTC)
    std::int64_t processId = 0;
    std::uint64_t imageBase = 0;
    const void* const* frames = nullptr;
    std::size_t frameCount = 0;
};

// Writes the report into `buffer` in protobuf wire format (message kx.CrashReport of
// crash_report.proto) and returns the number of bytes written, or 0 when it does not fit.
// Async-signal-safe: it touches nothing but its arguments, allocates nothing and calls nothing.
std::size_t writeCrashReport(const CrashReportFields& fields, unsigned char* buffer,
                             std::size_t capacity) noexcept;

}  // namespace platform
