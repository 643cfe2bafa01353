#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace platform {

// The kinds of value an entity's attribute holds.
enum class AttributeType {
    text,
    real,  // a double-precision number (SQLite keeps no sign of zero: -0.0 reads back as 0.0)
    integer,
    boolean,
    date,
};

// A moment as seconds since 1970 (UTC), with fraction, as the process clock gives it.
struct Date {
    double secondsSince1970 = 0;
    friend auto operator<=>(const Date&, const Date&) = default;
};

// One attribute's value: nothing (an attribute never set, stored as NULL) or a value of the
// attribute's type. A number literal picks std::int64_t, a text literal std::string.
using AttributeValue = std::variant<std::monostate, std::string, double, std::int64_t, bool, Date>;

// Whether `value` may be stored in an attribute of `type` (nothing fits every type).
bool fitsType(const AttributeValue& value, AttributeType type);

// The order of a sort on one attribute: nothing first, then the values of the attribute's type
// (numbers and dates by magnitude, texts byte by byte, false before true). Negative, zero or
// positive.
int compareValues(const AttributeValue& a, const AttributeValue& b);

}  // namespace platform
