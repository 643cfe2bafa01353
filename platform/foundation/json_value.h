#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

namespace json_detail {
class Document;
class Node;
struct Access;

template <class T>
concept Integer = std::integral<T> && !std::same_as<T, bool>;
}  // namespace json_detail

// An immutable JSON value: null, bool, integer (64-bit), double, text, array or object. Values are
// kept as the document gives them: 1 stays the integer 1, 1.0 stays the double 1.0, "12" stays
// text. Copies are cheap: numbers, booleans and texts of up to 16 bytes are held inline, and
// arrays, objects and longer texts share one reference-counted, immutable document. Any thread
// may read and copy a value at any time.
//
// The readers follow the program's habits with reply values: every reader accepts every kind and
// answers something harmless for the wrong one, so a reply of an unexpected shape never crashes.
class Json {
public:
    enum class Kind : std::uint8_t { Null, Bool, Integer, Double, Text, Array, Object };

    struct Member;
    class MemberIterator;
    class MemberRange;

    Json() noexcept {}
    Json(std::nullptr_t) noexcept {}
    Json(bool value) noexcept;
    // Integers beyond the int64 range (only unsigned ones can be) are held as doubles, as the
    // parser does with such literals.
    template <json_detail::Integer T>
    Json(T value) noexcept;
    Json(double value) noexcept;
    Json(std::string_view text);
    Json(const char* text) : Json(std::string_view(text)) {}
    Json(const std::string& text) : Json(std::string_view(text)) {}

    // Containers copy what they are given into a document of their own.
    static Json array(std::span<const Json> elements);
    static Json array(std::initializer_list<Json> elements);
    // Duplicate keys: the last value wins, in the place of the key's first appearance.
    static Json object(std::span<const std::pair<std::string, Json>> members);
    static Json object(std::initializer_list<std::pair<std::string, Json>> members);

    Json(const Json& other) noexcept
        : storage_(other.storage_), inlineSize_(other.inlineSize_), payload_(other.payload_) {
        if (isShared()) retainDocument();
    }
    Json(Json&& other) noexcept
        : storage_(other.storage_), inlineSize_(other.inlineSize_), payload_(other.payload_) {
        other.storage_ = Storage::Null;
    }
    Json& operator=(const Json& other) noexcept {
        if (other.isShared()) other.retainDocument();  // first: self-assignment keeps the document
        if (isShared()) releaseDocument();
        storage_ = other.storage_;
        inlineSize_ = other.inlineSize_;
        payload_ = other.payload_;
        return *this;
    }
    Json& operator=(Json&& other) noexcept {
        if (this != &other) {
            if (isShared()) releaseDocument();
            storage_ = std::exchange(other.storage_, Storage::Null);
            inlineSize_ = other.inlineSize_;
            payload_ = other.payload_;
        }
        return *this;
    }
    ~Json() {
        if (isShared()) releaseDocument();
    }

    Kind kind() const noexcept;
    bool isNull() const noexcept { return kind() == Kind::Null; }
    bool isBool() const noexcept { return kind() == Kind::Bool; }
    bool isInteger() const noexcept { return kind() == Kind::Integer; }
    bool isDouble() const noexcept { return kind() == Kind::Double; }
    bool isNumber() const noexcept { return isInteger() || isDouble(); }
    bool isText() const noexcept { return kind() == Kind::Text; }
    bool isArray() const noexcept { return kind() == Kind::Array; }
    bool isObject() const noexcept { return kind() == Kind::Object; }

    // Numeric readers, in the manner of a number or string object's doubleValue, intValue and
    // longLongValue:
    // - numbers convert; doubles to integers truncate toward zero and saturate at the integer
    //   type's range, NaN gives 0;
    // - a bool gives 1 or 0;
    // - a text is read from its start: leading ASCII whitespace, an optional sign, then decimal
    //   digits (the integer readers stop there; doubleValue also takes a fraction and an
    //   exponent). Whatever follows is ignored, no number at all gives 0, and an integer out of
    //   range saturates (doubleValue gives +-infinity on overflow, 0 on underflow);
    // - null, arrays and objects give 0.
    double doubleValue() const noexcept;
    int intValue() const noexcept;
    std::int64_t longLongValue() const noexcept;

    // The text form: a text as it is; an integer in decimal; a double in its shortest form that
    // reads back to the same double ("0.1", "1", "1e+21"); a bool as "1" or "0", the way a
    // boolean number prints; null, arrays and objects as "".
    std::string stringValue() const;
    // A text's bytes, without a copy; "" for any other kind. The view lives as long as this value
    // (hence no calls on temporaries).
    std::string_view text() const& noexcept;
    std::string_view text() const&& = delete;
    // The number of characters (Unicode code points) of a text; 0 for any other kind.
    std::size_t length() const noexcept;

    // The element count of an array, the member count of an object, 0 for any other kind.
    std::size_t size() const noexcept;
    // An array's element; null when out of range or when this is not an array.
    Json operator[](std::size_t index) const;
    // An object's member value; null when absent or when this is not an object.
    Json operator[](std::string_view key) const;
    bool contains(std::string_view key) const noexcept;
    // An object's members in document order (each key once); empty for any other kind.
    MemberRange members() const;

    // Compact JSON text. Doubles always carry a fraction or an exponent, so they read back as
    // doubles; NaN and infinities, which JSON cannot express, are written as null. Texts are
    // written as their bytes, with quote, backslash and control characters escaped.
    std::string toJsonText() const;

    // Same kind and same value; an integer never equals a double. Objects compare as key sets,
    // whatever their members' order.
    friend bool operator==(const Json& a, const Json& b) noexcept;

private:
    friend struct json_detail::Access;

    // How the value is held; Text is split in two so that short texts need no document.
    enum class Storage : std::uint8_t {
        Null,
        Bool,
        Integer,
        Double,
        InlineText,
        SharedText,
        Array,
        Object
    };
    static constexpr std::size_t kInlineCapacity = 16;

    struct SharedRef {
        const json_detail::Document* document;
        const json_detail::Node* node;
    };

    void makeDouble(double value) noexcept;
    bool isShared() const noexcept { return storage_ >= Storage::SharedText; }
    void retainDocument() const noexcept;
    void releaseDocument() const noexcept;

    union Payload {
        bool boolean;
        std::int64_t integer = 0;
        double number;
        char chars[kInlineCapacity];
        SharedRef shared;
    };

    Storage storage_ = Storage::Null;
    std::uint8_t inlineSize_ = 0;  // for InlineText
    Payload payload_;
};

// One member of an object, as enumeration yields it. The key stays valid while the object (or any
// value taken from it) lives.
struct Json::Member {
    std::string_view key;
    Json value;
};

class Json::MemberIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Member;
    using difference_type = std::ptrdiff_t;
    using reference = Member;
    using pointer = void;

    MemberIterator() = default;
    Member operator*() const;
    MemberIterator& operator++() noexcept {
        ++position_;
        return *this;
    }
    MemberIterator operator++(int) noexcept {
        MemberIterator before = *this;
        ++position_;
        return before;
    }
    bool operator==(const MemberIterator& other) const noexcept {
        return position_ == other.position_;
    }

private:
    friend class MemberRange;
    MemberIterator(const Json* object, std::size_t position)
        : object_(object), position_(position) {}
    const Json* object_ = nullptr;
    std::size_t position_ = 0;
};

// Keeps the object alive while it is enumerated.
class Json::MemberRange {
public:
    explicit MemberRange(Json object) : object_(std::move(object)) {}
    MemberIterator begin() const { return {&object_, 0}; }
    MemberIterator end() const { return {&object_, object_.size()}; }

private:
    Json object_;
};

template <json_detail::Integer T>
Json::Json(T value) noexcept {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
        if (value > static_cast<T>(std::numeric_limits<std::int64_t>::max())) {
            makeDouble(static_cast<double>(value));
            return;
        }
    }
    storage_ = Storage::Integer;
    payload_.integer = static_cast<std::int64_t>(value);
}

// Prints the compact JSON text (test failure messages read it).
std::ostream& operator<<(std::ostream& out, const Json& value);

}  // namespace platform
