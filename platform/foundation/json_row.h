#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/json_value.h"

namespace platform {

namespace json_row_detail {
// Each packed value starts with its tag; what follows depends on it. Integers take the fewest
// bytes that hold them; texts of up to 255 bytes have a one-byte length.
enum Tag : std::uint8_t {
    kNull,
    kFalse,
    kTrue,
    kInteger8,
    kInteger16,
    kInteger32,
    kInteger64,
    kDouble,
    kShortText,
    kLongText,
    kArray,
    kObject,
};
// Copies a few bytes without a call: a reply's texts are mostly a handful of bytes, for which
// a call of the library's copy costs more than the copy.
inline void copyBytes(std::uint8_t* to, const char* from, std::size_t count) {
    if (count >= 8 && count <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4 && count < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else if (count < 4) {
        for (std::size_t i = 0; i < count; ++i)
            to[i] = static_cast<std::uint8_t>(from[i]);
    } else {
        std::memcpy(to, from, count);
    }
}
}  // namespace json_row_detail

// The values of a short JSON array, packed one after the other into a few bytes: each value as
// the text gives it (null, a bool, an integer, a double or a text); an array or object nested in
// it keeps only its kind. A reply that lists thousands of records as arrays of values is held
// this way, at about the size of its text and with no allocation per value.
//
// Readers answer the JSON value type, so every reader of a value (the text form, the numeric
// readers, the kind) answers exactly what it answers for the parsed document.
class JsonRowView {
public:
    JsonRowView() = default;
    // `bytes`: what a JsonRowWriter wrote for `count` values.
    JsonRowView(const std::uint8_t* bytes, std::size_t size, std::size_t count) noexcept
        : bytes_(bytes), size_(size), count_(count) {}

    std::size_t size() const noexcept { return count_; }
    // The value at `index`; null past the end. A nested container comes back empty, of its kind.
    Json operator[](std::size_t index) const;
    // The values from `first` on into `out`, as many as it holds (nulls past the end): several
    // neighbours in one pass.
    void valuesFrom(std::size_t first, std::span<Json> out) const;

    // The packed bytes.
    std::string_view bytes() const noexcept {
        return {reinterpret_cast<const char*>(bytes_), size_};
    }

    // The same values of the same kinds.
    friend bool operator==(const JsonRowView& a, const JsonRowView& b) noexcept {
        return a.count_ == b.count_ && a.bytes() == b.bytes();
    }

private:
    const std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t count_ = 0;
};

// Bytes written one after the other into room that grows as they come (doubling, and never
// zero-filled, so that room set aside and not yet written takes no memory).
class JsonRowBytes {
public:
    JsonRowBytes() = default;
    JsonRowBytes(JsonRowBytes&&) noexcept = default;
    JsonRowBytes& operator=(JsonRowBytes&&) noexcept = default;

    std::size_t size() const noexcept { return size_; }
    const std::uint8_t* data() const noexcept { return data_.get(); }
    std::uint8_t* data() noexcept { return data_.get(); }
    void reserve(std::size_t capacity);
    // `count` bytes at the end, for the caller to write.
    std::uint8_t* append(std::size_t count) {
        if (capacity_ - size_ < count) grow(count);
        std::uint8_t* at = data_.get() + size_;
        size_ += count;
        return at;
    }
    void clear() noexcept { size_ = 0; }

private:
    void grow(std::size_t count);

    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Writes values in the packed form, at the end of the bytes.
class JsonRowWriter {
public:
    explicit JsonRowWriter(JsonRowBytes& out) : out_(out) {}

    void addNull() { addTag(json_row_detail::kNull); }
    void addBool(bool value) { addTag(value ? json_row_detail::kTrue : json_row_detail::kFalse); }
    void addInteger(std::int64_t value);
    void addDouble(double value) { put(json_row_detail::kDouble, value); }
    void addText(std::string_view text);
    void addArray() { addTag(json_row_detail::kArray); }
    void addObject() { addTag(json_row_detail::kObject); }
    // The value's kind, and for a scalar its value; a container keeps only its kind.
    void add(const Json& value);

    std::size_t count() const noexcept { return count_; }

private:
    void addLongText(std::string_view text);
    void addTag(std::uint8_t tag) {
        *out_.append(1) = tag;
        ++count_;
    }
    template <class T>
    void put(std::uint8_t tag, T value) {
        std::uint8_t* at = out_.append(1 + sizeof(T));
        at[0] = tag;
        std::memcpy(at + 1, &value, sizeof(T));
        ++count_;
    }

    JsonRowBytes& out_;
    std::size_t count_ = 0;
};

inline void JsonRowWriter::addInteger(std::int64_t value) {
    using namespace json_row_detail;
    const auto fits = [value](auto narrow) {
        using Narrow = decltype(narrow);
        return value >= std::numeric_limits<Narrow>::min() &&
               value <= std::numeric_limits<Narrow>::max();
    };
    if (fits(std::int8_t{})) {
        put(kInteger8, static_cast<std::int8_t>(value));
    } else if (fits(std::int16_t{})) {
        put(kInteger16, static_cast<std::int16_t>(value));
    } else if (fits(std::int32_t{})) {
        put(kInteger32, static_cast<std::int32_t>(value));
    } else {
        put(kInteger64, value);
    }
}

inline void JsonRowWriter::addText(std::string_view text) {
    using namespace json_row_detail;
    if (text.size() > std::numeric_limits<std::uint8_t>::max()) return addLongText(text);
    std::uint8_t* at = out_.append(2 + text.size());
    at[0] = kShortText;
    at[1] = static_cast<std::uint8_t>(text.size());
    copyBytes(at + 2, text.data(), text.size());
    ++count_;
}

// A row that owns its packed values: held in place up to kInlineBytes, which a record of a
// reply mostly needs, and on the heap beyond.
class JsonRow {
public:
    static constexpr std::size_t kInlineBytes = 96;

    JsonRow() noexcept = default;
    explicit JsonRow(const JsonRowView& values);
    // The first `count` values of an array (all of them when it has fewer); no values for
    // anything but an array.
    JsonRow(const Json& array, std::size_t count);

    JsonRow(const JsonRow& other) : JsonRow(other.view()) {}
    JsonRow& operator=(const JsonRow& other);
    // Takes a copy of these values in place of its own.
    JsonRow& operator=(const JsonRowView& values);
    JsonRow(JsonRow&& other) noexcept;
    JsonRow& operator=(JsonRow&& other) noexcept;
    ~JsonRow() { release(); }

    JsonRowView view() const noexcept { return {data(), size_, count_}; }
    std::size_t size() const noexcept { return count_; }
    Json operator[](std::size_t index) const { return view()[index]; }

    friend bool operator==(const JsonRow& a, const JsonRow& b) noexcept {
        return a.view() == b.view();
    }

private:
    bool onHeap() const noexcept { return size_ > kInlineBytes; }
    const std::uint8_t* data() const noexcept { return onHeap() ? storage_.heap : storage_.bytes; }
    void assign(const JsonRowView& values);
    void release() noexcept;

    std::uint32_t size_ = 0;  // bytes
    std::uint32_t count_ = 0;
    union Storage {
        std::uint8_t bytes[kInlineBytes];
        std::uint8_t* heap;
    } storage_{};
};

}  // namespace platform
