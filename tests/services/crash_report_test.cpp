/*
 * Checks the crash report from its encoding in the handler to the JSON that is uploaded.
 * roundTrip() joins the handler's writer to the decoder, so a disagreement between the two shows
 * as a changed or missing report; the remaining tests give the decoder broken bytes and turn a
 * report into JSON.
 */
#include "platform/services/crash_report.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/services/crash_report_writer.h"

namespace platform {
namespace {

// What the handler's hand-written encoding gives when protobuf-c decodes it.
std::optional<CrashReport> roundTrip(const CrashReport& report, std::size_t capacity = 16384) {
    // The writer takes the frames as pointers, so the numbers are converted and never followed.
    // The fields only point into this vector and into `report`, which must both last until the
    // write is done.
    std::vector<const void*> frames;
    for (std::uint64_t frame : report.frames)
        frames.push_back(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(frame)));
    const CrashReportFields fields{
        .signalNumber = report.signalNumber,
        .programName = report.programName,
        .programVersion = report.programVersion,
        .crashTime = report.crashTime,
        .processId = report.processId,
        .imageBase = report.imageBase,
        .frames = frames.data(),
        .frameCount = frames.size(),
    };
    std::vector<unsigned char> buffer(capacity);
    const std::size_t size = writeCrashReport(fields, buffer.data(), buffer.size());
    // The writer answers 0 when the report does not fit. Otherwise only the bytes it wrote are
    // decoded, not the rest of the buffer.
    if (size == 0) return std::nullopt;
    return decodeCrashReport(std::span(buffer.data(), size));
}

TEST(CrashReportTest, TheHandlersEncodingDecodesWithProtobufC) {
    // The values sit at the edges of the encoding. A varint carries seven bits a byte, so 127
    // takes one byte, 128 and 16383 take two, and 16384 takes three; the 300-character name needs
    // a two-byte length. The explicit 14 keeps the zero and the text after it in the last name.
    const std::vector<CrashReport> reports = {
        {SIGSEGV, "kestrix", "1.0.0", 1'700'000'000, 4242, 0x555555554000, {0x7f0012345678, 0x1}},
        {SIGABRT, "", "", 0, 0, 0, {}},
        {SIGFPE, std::string(300, 'n'), "2.0 beta", -1, std::numeric_limits<std::int64_t>::max(),
         std::numeric_limits<std::uint64_t>::max(),
         std::vector<std::uint64_t>(128, std::numeric_limits<std::uint64_t>::max())},
        {127, std::string("name with\0zero", 14), "v", 1, 1, 1, {0, 127, 128, 16383, 16384}},
    };
    for (const auto& report : reports) {
        SCOPED_TRACE(report.signalNumber);
        const auto decoded = roundTrip(report);
        ASSERT_TRUE(decoded);
        if (report.programName.find('\0') == std::string::npos) {
            EXPECT_EQ(*decoded, report);
        } else {
            // protobuf-c hands texts over NUL-terminated: the name ends at the zero.
            EXPECT_EQ(decoded->programName, "name with");
        }
    }
}

TEST(CrashReportTest, AReportThatDoesNotFitIsNotWrittenAtAll) {
    // The two texts take 16 bytes with their tags and lengths, so 20 bytes cannot hold the other
    // fields as well, while 64 hold everything.
    const CrashReport report{SIGBUS, "kestrix", "1.0.0", 1, 2, 3, {4, 5, 6}};
    EXPECT_FALSE(roundTrip(report, 20));
    EXPECT_FALSE(roundTrip(report, 0));
    EXPECT_TRUE(roundTrip(report, 64));
}

TEST(CrashReportTest, BytesThatAreNoReportDoNotDecode) {
    const std::vector<std::vector<unsigned char>> noReports = {
        {},
        {0xff, 0xff, 0xff},
        {0x08, 0x0b},                   // the signal only: the other required fields are missing
        {0x08, 0x0b, 0x12, 0x07, 'k'},  // a text cut short
        std::vector<unsigned char>(100, 'x'),
    };
    for (const auto& bytes : noReports)
        EXPECT_FALSE(decodeCrashReport(bytes)) << bytes.size();
}

TEST(CrashReportTest, TheUploadedFormIsJson) {
    const CrashReport report{SIGSEGV, "kestrix", "1.0.0", 1'700'000'000, 42, 0x5000, {0x5123, 0xa}};
    // The comparison is of text, so the order of the keys counts too. Addresses are written as
    // hexadecimal strings without padding, 0xa staying "0xa", and the time 1700000000 as a UTC
    // date.
    EXPECT_EQ(crashReportJson(report).toJsonText(),
              R"({"signal":11,"signalName":"SIGSEGV","program":"kestrix","version":"1.0.0",)"
              R"("time":"2023-11-14T22:13:20Z","processId":42,"imageBase":"0x5000",)"
              R"("frames":["0x5123","0xa"]})");
}

}  // namespace
}  // namespace platform
