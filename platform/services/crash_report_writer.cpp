#include "platform/services/crash_report_writer.h"

namespace platform {
namespace {

// The field numbers of crash_report.proto.
enum Field : std::uint32_t {
    signalNumber = 1,
    programName = 2,
    programVersion = 3,
    crashTime = 4,
    processId = 5,
    imageBase = 6,
    frames = 7,
};

enum WireType : std::uint32_t { varint = 0, lengthDelimited = 2 };

// Appends protobuf wire format to a fixed buffer; once something does not fit it writes nothing
// more and reports overflow.
class WireWriter {
public:
    WireWriter(unsigned char* buffer, std::size_t capacity) noexcept
        : buffer_(buffer), capacity_(capacity) {}

    void varintField(Field field, std::uint64_t value) noexcept {
        key(field, varint);
        writeVarint(value);
    }

    void textField(Field field, std::string_view text) noexcept {
        key(field, lengthDelimited);
        writeVarint(text.size());
        if (overflow_ || text.size() > capacity_ - size_) {
            overflow_ = true;
            return;
        }
        for (char c : text)
            buffer_[size_++] = static_cast<unsigned char>(c);
    }

    std::size_t size() const noexcept { return overflow_ ? 0 : size_; }

private:
    void key(Field field, WireType type) noexcept { writeVarint((field << 3) | type); }

    // Seven bits a byte, least significant first; negative int64 values go as their 64-bit
    // two's complement, ten bytes, as protobuf's int64 does.
    void writeVarint(std::uint64_t value) noexcept {
        do {
            auto byte = static_cast<unsigned char>(value & 0x7f);
            value >>= 7;
            if (value != 0) byte |= 0x80;
            put(byte);
        } while (value != 0);
    }

    void put(unsigned char byte) noexcept {
        if (overflow_ || size_ == capacity_) {
            overflow_ = true;
            return;
        }
        buffer_[size_++] = byte;
    }

    unsigned char* const buffer_;
    const std::size_t capacity_;
    std::size_t size_ = 0;
    bool overflow_ = false;
};

}  // namespace

std::size_t writeCrashReport(const CrashReportFields& fields, unsigned char* buffer,
                             std::size_t capacity) noexcept {
    WireWriter writer(buffer, capacity);
    writer.varintField(signalNumber, fields.signalNumber);
    writer.textField(programName, fields.programName);
    writer.textField(programVersion, fields.programVersion);
    writer.varintField(crashTime, static_cast<std::uint64_t>(fields.crashTime));
    writer.varintField(processId, static_cast<std::uint64_t>(fields.processId));
    writer.varintField(imageBase, fields.imageBase);
    for (std::size_t i = 0; i < fields.frameCount; ++i)
        writer.varintField(frames, reinterpret_cast<std::uintptr_t>(fields.frames[i]));
    return writer.size();
}

}  // namespace platform
