/*
 * Packs JSON values into tagged bytes and turns them back into Json values. JsonRowWriter appends
 * to a JsonRowBytes buffer, a JsonRowView walks such bytes from the front, and a JsonRow keeps its
 * own copy of them. The writer, payloadSize and valueAt share one layout, so a change to a tag's
 * payload has to be made in all three.
 */
#include "platform/foundation/json_row.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace platform {
namespace {

using namespace json_row_detail;

// Payloads follow one-byte tags without padding, so a number may lie at an odd address; copying it
// out avoids an unaligned read.
template <class T>
T read(const std::uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// The bytes a value takes after its tag.
std::size_t payloadSize(const std::uint8_t* value) {
    switch (*value) {
        case kInteger8:
            return 1;
        case kInteger16:
            return 2;
        case kInteger32:
            return 4;
        case kInteger64:
        case kDouble:
            return 8;
        // The length byte and the text: "B738" takes 1 + 4 = 5 bytes after its tag.
        case kShortText:
            return 1 + value[1];
        case kLongText:
            return 4 + read<std::uint32_t>(value + 1);
        default:
            return 0;
    }
}

Json valueAt(const std::uint8_t* value) {
    const std::uint8_t* payload = value + 1;
    switch (*value) {
        case kFalse:
            return Json(false);
        case kTrue:
            return Json(true);
        case kInteger8:
            return Json(read<std::int8_t>(payload));
        case kInteger16:
            return Json(read<std::int16_t>(payload));
        case kInteger32:
            return Json(read<std::int32_t>(payload));
        case kInteger64:
            return Json(read<std::int64_t>(payload));
        case kDouble:
            return Json(read<double>(payload));
        case kShortText:
            return Json(std::string_view(reinterpret_cast<const char*>(payload + 1), payload[0]));
        case kLongText:
            return Json(std::string_view(reinterpret_cast<const char*>(payload + 4),
                                         read<std::uint32_t>(payload)));
        case kArray:
            return Json::array({});
        case kObject:
            return Json::object({});
        default:
            return Json();
    }
}

}  // namespace

Json JsonRowView::operator[](std::size_t index) const {
    Json value;
    valuesFrom(index, std::span(&value, 1));
    return value;
}

void JsonRowView::valuesFrom(std::size_t first, std::span<Json> out) const {
    const std::uint8_t* value = bytes_;
    // No offsets are stored, so earlier values are stepped over one by one. Stopping at count_
    // keeps the walk inside the bytes when first lies past the end.
    for (std::size_t i = 0; i < first && i < count_; ++i)
        value += 1 + payloadSize(value);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (first + i >= count_) {
            out[i] = Json();
            continue;
        }
        out[i] = valueAt(value);
        value += 1 + payloadSize(value);
    }
}

void JsonRowBytes::reserve(std::size_t capacity) {
    if (capacity > capacity_) grow(capacity - size_);
}

void JsonRowBytes::grow(std::size_t count) {
    // With 250 of 256 bytes used, 10 more need 260 and get 512. Pointers from earlier append calls
    // are invalid afterwards.
    const std::size_t capacity = std::max({size_ + count, capacity_ * 2, std::size_t{256}});
    auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
}

void JsonRowWriter::addLongText(std::string_view text) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("JSON text larger than 4 GiB");
    }
    // One byte of tag and four of length precede the text. The text must not lie in out_ itself,
    // whose bytes this call may move.
    std::uint8_t* at = out_.append(5 + text.size());
    at[0] = kLongText;
    const auto size = static_cast<std::uint32_t>(text.size());
    std::memcpy(at + 1, &size, sizeof size);
    std::memcpy(at + 5, text.data(), text.size());
    ++count_;
}

void JsonRowWriter::add(const Json& value) {
    switch (value.kind()) {
        case Json::Kind::Null:
            return addNull();
        case Json::Kind::Bool:
            return addBool(value.longLongValue() != 0);
        case Json::Kind::Integer:
            return addInteger(value.longLongValue());
        case Json::Kind::Double:
            return addDouble(value.doubleValue());
        case Json::Kind::Text:
            return addText(value.text());
        case Json::Kind::Array:
            return addArray();
        case Json::Kind::Object:
            return addObject();
    }
}

JsonRow::JsonRow(const JsonRowView& values) {
    assign(values);
}

JsonRow::JsonRow(const Json& array, std::size_t count) {
    // The packed size decides between in-place and heap storage and is known only after writing,
    // so the values go through a buffer first.
    JsonRowBytes bytes;
    JsonRowWriter writer(bytes);
    for (std::size_t i = 0; i < std::min(count, array.size()); ++i)
        writer.add(array[i]);
    assign({bytes.data(), bytes.size(), writer.count()});
}

JsonRow& JsonRow::operator=(const JsonRow& other) {
    if (this != &other) *this = other.view();
    return *this;
}

JsonRow& JsonRow::operator=(const JsonRowView& values) {
    // The old storage goes first, so values must not point into this row; if assign throws, the
    // row is left empty.
    release();
    assign(values);
    return *this;
}

// Zeroing the other row's size_ makes it count as held in place, so its destructor does not free
// the heap block whose pointer was copied here.
JsonRow::JsonRow(JsonRow&& other) noexcept
    : size_(std::exchange(other.size_, 0)),
      count_(std::exchange(other.count_, 0)),
      storage_(other.storage_) {}

JsonRow& JsonRow::operator=(JsonRow&& other) noexcept {
    if (this != &other) {
        release();
        size_ = std::exchange(other.size_, 0);
        count_ = std::exchange(other.count_, 0);
        storage_ = other.storage_;
    }
    return *this;
}

void JsonRow::assign(const JsonRowView& values) {
    const std::string_view bytes = values.bytes();
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("JSON row larger than 4 GiB");
    }
    std::uint8_t* into = storage_.bytes;
    // Has to agree with onHeap: 96 bytes stay in place, 97 go to the heap. Any earlier heap block
    // must have been released, as its pointer is overwritten.
    if (bytes.size() > kInlineBytes) {
        storage_.heap = new std::uint8_t[bytes.size()];
        into = storage_.heap;
    }
    copyBytes(into, bytes.data(), bytes.size());
    size_ = static_cast<std::uint32_t>(bytes.size());
    count_ = static_cast<std::uint32_t>(values.size());
}

void JsonRow::release() noexcept {
    if (onHeap()) delete[] storage_.heap;
    // size_ also tells which member of storage_ is in use, so zeroing it keeps a second release
    // from freeing the block again.
    size_ = 0;
    count_ = 0;
}

}  // namespace platform
