// The compact JSON writer of Json values.

#include <cmath>

#include "platform/foundation/json_text.h"
#include "platform/foundation/json_value.h"

namespace platform {

void appendQuotedJsonText(std::string& out, std::string_view text) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a
                // control character without the cast.
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += kHexDigits[c >> 4];
                    out += kHexDigits[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

namespace {

// 1.0 prints as "1" and gains ".0", while "0.1" and "1e+21" already read back as doubles and stay
// as they are.
void writeDouble(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    const std::string shortest = Json(value).stringValue();
    out += shortest;
    // "1" would read back as an integer.
    if (shortest.find_first_of(".e") == std::string::npos) out += ".0";
}

// Calls itself for elements and members, so the stack depth grows with the nesting of the value.
void write(std::string& out, const Json& value) {
    switch (value.kind()) {
        case Json::Kind::Null:
            out += "null";
            break;
        case Json::Kind::Bool:
            // Compared as a value because stringValue would give "1" or "0", which are numbers in
            // JSON.
            out += value == Json(true) ? "true" : "false";
            break;
        case Json::Kind::Integer:
            out += value.stringValue();
            break;
        case Json::Kind::Double:
            writeDouble(out, value.doubleValue());
            break;
        case Json::Kind::Text:
            appendQuotedJsonText(out, value.text());
            break;
        case Json::Kind::Array:
            out += '[';
            for (std::size_t i = 0; i < value.size(); ++i) {
                // The comma goes before each element but the first, so an empty array gives "[]".
                if (i > 0) out += ',';
                write(out, value[i]);
            }
            out += ']';
            break;
        case Json::Kind::Object: {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : value.members()) {
                if (!first) out += ',';
                first = false;
                // Keys need the same escaping as texts, since they may hold quotes too.
                appendQuotedJsonText(out, key);
                out += ':';
                write(out, member);
            }
            out += '}';
            break;
        }
    }
}

}  // namespace

std::string Json::toJsonText() const {
    std::string out;
    write(out, *this);
    return out;
}

}  // namespace platform
