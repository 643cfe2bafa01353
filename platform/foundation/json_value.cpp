/*
 * Holds small JSON values in the Json itself and points to a node in a reference-counted Document
 * for longer texts, arrays and objects. A container is built by copying its parts into a new
 * document with Access::copyInto, setting the root and then calling Access::wrap, which yields a
 * Json with its own reference to the document. Element and member access goes through the same
 * wrap, so nested values share the document they came from. Readers and comparison branch on
 * kind(), and a text read as a number is parsed by LeadingNumber.
 */
#include "platform/foundation/json_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>
#include <system_error>

#include "platform/foundation/json_document.h"

namespace platform {
namespace {

using json_detail::Access;
using json_detail::Document;
using json_detail::DocumentHandle;
using json_detail::Node;

// The range from tab to carriage return also takes in newline, vertical tab and form feed. The
// result does not depend on the locale.
bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a decimal number from the start of a text the way a string object's numeric readers
// do: leading whitespace, an optional sign, digits and, for doubles, a fraction and an exponent.
// Each reader takes the number once.
class LeadingNumber {
public:
    // Takes the whitespace and the sign, so both readers start at the first possible digit and
    // work on a magnitude alone.
    explicit LeadingNumber(std::string_view text) : text_(text) {
        while (position_ < text_.size() && isAsciiSpace(text_[position_])) {
            ++position_;
        }
        negative_ = acceptSign();
    }

    std::int64_t integer() {
        // The magnitude limit differs by one between the two signs.
        const std::uint64_t limit = (std::uint64_t{1} << 63) - (negative_ ? 0 : 1);
        std::uint64_t magnitude = 0;
        for (const char c : digits()) {
            const auto digit = static_cast<std::uint64_t>(c - '0');
            // Testing before multiplying keeps the sum from overflowing. With limit
            // 9223372036854775807 and magnitude 922337203685477580, a next digit 7 still fits,
            // while 8 exceeds (limit - 8) / 10 = 922337203685477579 and gives the limit. Once
            // there, the magnitude stays there whatever digits follow.
            magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
        }
        if (!negative_) return static_cast<std::int64_t>(magnitude);
        // A magnitude of 2^63 has no positive int64 form, so one is taken off before the cast and
        // again after negating, which reaches -2^63 without overflow. Zero is answered first
        // because magnitude - 1 would wrap.
        return magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
    }

    // Scans the number itself to find where it ends, then leaves the conversion to from_chars.
    // Since a digit is required first, words such as "inf" give 0 and never reach from_chars.
    double number() {
        const std::size_t start = position_;
        const std::string_view integerDigits = digits();
        const std::string_view fractionDigits = accept('.') ? digits() : std::string_view();
        if (integerDigits.empty() && fractionDigits.empty()) return 0.0;
        const std::int64_t exponent = exponentValue();

        double value = 0.0;
        // The range starts after the sign because from_chars does not accept a plus; the minus is
        // applied at the end.
        const auto result = std::from_chars(text_.data() + start, text_.data() + position_, value);
        if (result.ec == std::errc::result_out_of_range) {
            // from_chars leaves value untouched when out of range and does not tell which way.
            // "1e400" gives 0 + 400, so infinity; "0.001e-400" gives -3 - 400, so zero.
            value = leadingPower(integerDigits, fractionDigits) + exponent > 0 ? HUGE_VAL : 0.0;
        }
        return negative_ ? -value : value;
    }

private:
    // Far beyond the double range, and far from overflowing.
    static constexpr std::int64_t kExponentCeiling = 1'000'000;

    bool accept(char c) {
        if (position_ >= text_.size() || text_[position_] != c) return false;
        ++position_;
        return true;
    }

    // Takes an optional sign; tells whether it was a minus.
    bool acceptSign() {
        if (accept('-')) return true;
        accept('+');
        return false;
    }

    // May return an empty view; callers use that to tell that no digit was there.
    std::string_view digits() {
        const std::size_t start = position_;
        while (position_ < text_.size() && isDigit(text_[position_])) {
            ++position_;
        }
        return text_.substr(start, position_ - start);
    }

    // An exponent counts only when digits follow its letter and sign.
    std::int64_t exponentValue() {
        // Remembered so that a letter without digits can be given back: for "12e+" the position
        // returns to the "e" and from_chars sees just "12".
        const std::size_t letter = position_;
        if (!accept('e') && !accept('E')) return 0;
        const bool negative = acceptSign();
        const std::string_view exponentDigits = digits();
        if (exponentDigits.empty()) {
            position_ = letter;
            return 0;
        }
        std::int64_t exponent = 0;
        for (const char c : exponentDigits) {
            // Capping at every step keeps the next multiplication by ten within int64, however
            // many digits the exponent has.
            exponent = std::min(exponent * 10 + (c - '0'), kExponentCeiling);
        }
        return negative ? -exponent : exponent;
    }

    // The power of ten of a non-zero number's first significant digit: 2 for "123", -3 for
    // "0.00123". Tells overflow from underflow when a number is out of the double range.
    static std::int64_t leadingPower(std::string_view integerDigits,
                                     std::string_view fractionDigits) {
        // Leading zeros do not count: "00123" has size 5 and its first significant digit at 2, so
        // the power is 5 - 2 - 1 = 2.
        const std::size_t integerStart = integerDigits.find_first_not_of('0');
        if (integerStart != std::string_view::npos) {
            return static_cast<std::int64_t>(integerDigits.size() - integerStart) - 1;
        }
        // With no significant integer digit, the fraction must hold one. For "00123" it is found
        // at index 2, giving -2 - 1 = -3.
        return -static_cast<std::int64_t>(fractionDigits.find_first_not_of('0')) - 1;
    }

    // A view, not a copy: the text must outlive the reader.
    std::string_view text_;
    std::size_t position_ = 0;
    bool negative_ = false;
};

// Casting NaN or an out-of-range double to an integer is undefined, so those cases are answered
// first. The bounds are powers of two, which a double holds exactly; 2^63 itself is too large,
// hence >=, while -2^63 still fits, hence <.
std::int64_t saturatingInt64(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
    if (value < -0x1p63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);  // truncates toward zero
}

// The buffer has room for the longest results, 20 characters for an int64 and 24 for a double in
// shortest form. to_chars writes no terminating null, so the string ends at result.ptr.
template <class Number>
std::string decimal(Number value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

Json::Json(bool value) noexcept : storage_(Storage::Bool) {
    payload_.boolean = value;
}

Json::Json(double value) noexcept {
    makeDouble(value);
}

// Overwrites the payload without releasing anything, so it is for constructors, where no document
// is held yet.
void Json::makeDouble(double value) noexcept {
    storage_ = Storage::Double;
    payload_.number = value;
}

Json::Json(std::string_view text) {
    if (text.size() <= kInlineCapacity) {
        storage_ = Storage::InlineText;
        inlineSize_ = static_cast<std::uint8_t>(text.size());
        // An empty view may carry a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!text.empty()) std::memcpy(payload_.chars, text.data(), text.size());
        return;
    }
    json_detail::checkedSize(text.size());  // throws for a text too long to hold
    const DocumentHandle document = json_detail::makeDocument(text.size());
    // The wrapped value keeps the address of this root node, so the node has to be in the document
    // before wrap is called.
    document->root = Node::ofText(document->copyText(text));
    *this = Access::wrap(*document, document->root);
}

Json Json::array(std::span<const Json> elements) {
    const std::uint32_t count = json_detail::checkedSize(elements.size());
    const DocumentHandle document = json_detail::makeDocument(count * sizeof(Node) * 2);
    Node* block = document->allocateArray(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Elements start one node after the block's start, so three elements fill block + 1 to
        // block + 3. Placement new constructs each node in the storage just allocated.
        new (block + 1 + i) Node(Access::copyInto(*document, elements[i]));
    }
    document->root = Node::ofArray(block);
    return Access::wrap(*document, document->root);
}

Json Json::array(std::initializer_list<Json> elements) {
    return array(std::span(elements.begin(), elements.size()));
}

// Members are added in the order given, since the last of several equal keys has to win. The root
// is available only from finish(), after the last add.
Json Json::object(std::span<const std::pair<std::string, Json>> members) {
    const DocumentHandle document =
        json_detail::makeDocument(members.size() * sizeof(json_detail::Member) * 2);
    json_detail::ObjectWriter writer(*document, members.size());
    for (const auto& [key, value] : members) {
        writer.add(key, Access::copyInto(*document, value));
    }
    document->root = writer.finish();
    return Access::wrap(*document, document->root);
}

Json Json::object(std::initializer_list<std::pair<std::string, Json>> members) {
    return object(std::span(members.begin(), members.size()));
}

// Call only when isShared() holds; otherwise the payload's bytes are not a document pointer.
void Json::retainDocument() const noexcept {
    payload_.shared.document->retain();
}

void Json::releaseDocument() const noexcept {
    payload_.shared.document->release();
}

Json::Kind Json::kind() const noexcept {
    switch (storage_) {
        case Storage::Null:
            return Kind::Null;
        case Storage::Bool:
            return Kind::Bool;
        case Storage::Integer:
            return Kind::Integer;
        case Storage::Double:
            return Kind::Double;
        // Callers see one text kind, whichever way the bytes are held.
        case Storage::InlineText:
        case Storage::SharedText:
            return Kind::Text;
        case Storage::Array:
            return Kind::Array;
        case Storage::Object:
            return Kind::Object;
    }
    return Kind::Null;
}

double Json::doubleValue() const noexcept {
    switch (kind()) {
        case Kind::Bool:
            return payload_.boolean ? 1.0 : 0.0;
        case Kind::Integer:
            // Beyond 2^53 not every integer has a double, so 9007199254740993 comes back as
            // 9007199254740992.
            return static_cast<double>(payload_.integer);
        case Kind::Double:
            return payload_.number;
        case Kind::Text:
            return LeadingNumber(text()).number();
        default:
            return 0.0;
    }
}

std::int64_t Json::longLongValue() const noexcept {
    switch (kind()) {
        case Kind::Bool:
            return payload_.boolean ? 1 : 0;
        case Kind::Integer:
            return payload_.integer;
        case Kind::Double:
            return saturatingInt64(payload_.number);
        case Kind::Text:
            // Stops at the first non-digit, so "12.9" gives 12 and "1e3" gives 1, although
            // doubleValue reads 1000 from the latter.
            return LeadingNumber(text()).integer();
        default:
            return 0;
    }
}

int Json::intValue() const noexcept {
    // Narrowing happens after the int64 reader has saturated, so both 3000000000 and 1e300 end at
    // 2147483647.
    return static_cast<int>(std::clamp<std::int64_t>(
        longLongValue(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string Json::stringValue() const {
    switch (kind()) {
        case Kind::Bool:
            return payload_.boolean ? "1" : "0";
        case Kind::Integer:
            return decimal(payload_.integer);
        case Kind::Double:
            return decimal(payload_.number);
        case Kind::Text:
            return std::string(text());
        default:
            return {};
    }
}

// For an inline text the view points into this very object, so assigning to it or moving it away
// ends the view even if another copy lives on.
std::string_view Json::text() const& noexcept {
    if (storage_ == Storage::InlineText) return {payload_.chars, inlineSize_};
    if (storage_ == Storage::SharedText) return payload_.shared.node->textView();
    return {};
}

std::size_t Json::length() const noexcept {
    // UTF-8 continuation bytes (10xxxxxx) carry no character of their own.
    const std::string_view bytes = text();
    // Counts the bytes that start a character. "é" is the bytes C3 A9: C3 counts, A9 masks to 80
    // and does not, so the length is 1.
    return static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

std::size_t Json::size() const noexcept {
    return isArray() || isObject() ? payload_.shared.node->size() : 0;
}

Json Json::operator[](std::size_t index) const {
    if (!isArray() || index >= payload_.shared.node->size()) return {};
    // A number, bool or short text comes back on its own; a longer text or a container holds a
    // reference that keeps the whole document alive.
    return Access::wrap(*payload_.shared.document, payload_.shared.node->elements()[index]);
}

Json Json::operator[](std::string_view key) const {
    if (!isObject()) return {};
    const Node* value = json_detail::findMember(*payload_.shared.node, key);
    // An absent key and a member stored as null both read as null here; contains() tells them
    // apart.
    return value ? Access::wrap(*payload_.shared.document, *value) : Json();
}

bool Json::contains(std::string_view key) const noexcept {
    return isObject() && json_detail::findMember(*payload_.shared.node, key) != nullptr;
}

Json::MemberRange Json::members() const {
    // Any other kind is replaced by null, whose size is 0, so begin equals end and the iterator is
    // never dereferenced as an object.
    return MemberRange(isObject() ? *this : Json());
}

// Does not check the position, so the end iterator must not be dereferenced. The key is a view
// into the document, while the value is wrapped anew on each call.
Json::Member Json::MemberIterator::operator*() const {
    const SharedRef& object = object_->payload_.shared;
    const json_detail::Member& member = object.node->object().members[position_];
    return {member.keyView(), Access::wrap(*object.document, member.value)};
}

bool operator==(const Json& a, const Json& b) noexcept {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Json::Kind::Null:
            return true;
        case Json::Kind::Bool:
            return a.payload_.boolean == b.payload_.boolean;
        case Json::Kind::Integer:
            return a.payload_.integer == b.payload_.integer;
        case Json::Kind::Double:
            // Plain double comparison: NaN differs from itself, so a value holding NaN is unequal
            // even to its own copy, and 0.0 equals -0.0.
            return a.payload_.number == b.payload_.number;
        case Json::Kind::Text:
            return a.text() == b.text();
        case Json::Kind::Array:
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (a[i] != b[i]) return false;
            }
            return true;
        case Json::Kind::Object:
            if (a.size() != b.size()) return false;
            for (const auto& [key, value] : a.members()) {
                // Keys are unique and the sizes match, so checking one direction is enough.
                // Without contains(), {"a":null} would equal {"b":null}, because a missing key
                // reads as null.
                if (!b.contains(key) || b[key] != value) return false;
            }
            return true;
    }
    return false;
}

std::ostream& operator<<(std::ostream& out, const Json& value) {
    return out << value.toJsonText();
}

namespace json_detail {

// Scalars and short texts are copied out and need no reference to the document. The rest break out
// of the switch to the shared ending, which stores the pointers and takes one reference.
Json Access::wrap(const Document& document, const Node& node) {
    Json value;
    switch (node.kind()) {
        case Json::Kind::Null:
            return value;
        case Json::Kind::Bool:
            return Json(node.boolean());
        case Json::Kind::Integer:
            return Json(node.integer());
        case Json::Kind::Double:
            return Json(node.number());
        case Json::Kind::Text: {
            const std::string_view text = node.textView();
            if (text.size() <= Json::kInlineCapacity) {
                // A whole-width copy: the next copy of this value then reads what one store
                // wrote, instead of stalling on the pieces of a copy sized to the text.
                static_assert(Document::kTextReadAhead >= Json::kInlineCapacity);
                value.storage_ = Json::Storage::InlineText;
                // Just this many bytes belong to the text; the copy below may bring in others
                // behind them, so readers must go by the size.
                value.inlineSize_ = static_cast<std::uint8_t>(text.size());
                std::memcpy(value.payload_.chars, text.data(), Json::kInlineCapacity);
                return value;
            }
            value.storage_ = Json::Storage::SharedText;
            break;
        }
        case Json::Kind::Array:
            value.storage_ = Json::Storage::Array;
            break;
        case Json::Kind::Object:
            value.storage_ = Json::Storage::Object;
            break;
    }
    // Stores addresses, so the node must live inside this document and not be a temporary. The
    // retain is balanced by the release in the value's destructor.
    value.payload_.shared = {&document, &node};
    document.retain();
    return value;
}

// Returns a node for use inside the target document, putting there whatever does not fit in the
// node itself. Scalars and inline texts are taken from the payload; the default case covers the
// three shared forms, whose source is already a node.
Node Access::copyInto(Document& into, const Json& value) {
    switch (value.storage_) {
        case Json::Storage::Null:
            return Node::null();
        case Json::Storage::Bool:
            return Node::ofBool(value.payload_.boolean);
        case Json::Storage::Integer:
            return Node::isSmallInteger(value.payload_.integer)
                       ? Node::ofSmallInteger(value.payload_.integer)
                       : into.wideInteger(value.payload_.integer);
        case Json::Storage::Double:
            return into.number(value.payload_.number);
        case Json::Storage::InlineText:
            return Node::ofText(into.copyText(value.text()));
        default:
            return copyNode(into, *value.payload_.shared.node);
    }
}

}  // namespace json_detail
}  // namespace platform
