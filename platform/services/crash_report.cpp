/*
 * Turns the stored bytes of a report into a CrashReport, and that into the JSON for upload. The
 * decoded report owns copies of all its data, so it outlives both the bytes and the protobuf
 * message. A time or signal without a text form falls back to its number.
 */
#include "platform/services/crash_report.h"

#include <string.h>

#include <cstdio>
#include <ctime>

#include "platform/services/crash_report.pb-c.h"

namespace platform {
namespace {

std::string hexAddress(std::uint64_t address) {
    // Room for "0x", the 16 digits of a full 64-bit value and the ending zero; 255 gives "0xff",
    // unpadded.
    char text[2 + 16 + 1];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(address));
    return text;
}

std::string utcTimeText(std::int64_t secondsSince1970) {
    const auto seconds = static_cast<time_t>(secondsSince1970);
    tm parts{};
    char text[32];
    // gmtime_r fails when the year does not fit its field; the plain count of seconds is returned
    // then.
    if (!gmtime_r(&seconds, &parts) ||
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) == 0)
        return std::to_string(secondsSince1970);
    return text;
}

std::string signalName(std::uint32_t signalNumber) {
    // Null for a number without a name: 11 gives "SIGSEGV" on Linux, an unknown 200 gives "signal
    // 200".
    const char* abbreviation = sigabbrev_np(static_cast<int>(signalNumber));
    return abbreviation ? std::string("SIG") + abbreviation
                        : "signal " + std::to_string(signalNumber);
}

}  // namespace

std::optional<CrashReport> decodeCrashReport(std::span<const unsigned char> bytes) {
    Kx__CrashReport* message = kx__crash_report__unpack(nullptr, bytes.size(), bytes.data());
    if (!message) return std::nullopt;
    // Optional numbers missing from the message read as 0.
    CrashReport report{
        .signalNumber = message->signal_number,
        .programName = message->program_name,
        .programVersion = message->program_version,
        .crashTime = message->crash_time,
        .processId = message->has_process_id ? message->process_id : 0,
        .imageBase = message->has_image_base ? message->image_base : 0,
        .frames = {message->frames, message->frames + message->n_frames},
    };
    // Only after the copies above, since the texts and frames belong to the message.
    kx__crash_report__free_unpacked(message, nullptr);
    return report;
}

Json crashReportJson(const CrashReport& report) {
    std::vector<Json> frames;
    for (std::uint64_t frame : report.frames)
        frames.emplace_back(hexAddress(frame));
    return Json::object({
        {"signal", report.signalNumber},
        {"signalName", signalName(report.signalNumber)},
        {"program", report.programName},
        {"version", report.programVersion},
        {"time", utcTimeText(report.crashTime)},
        {"processId", report.processId},
        {"imageBase", hexAddress(report.imageBase)},
        {"frames", Json::array(frames)},
    });
}

}  // namespace platform
