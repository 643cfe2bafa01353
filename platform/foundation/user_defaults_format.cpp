/*
 * Turns the map of settings into JSON-like text and back. Encoding appends each key and value to
 * one string; decoding runs a Reader that moves a single position forward through the text, one
 * function for each piece of the grammar. The kind of a value is carried by its spelling alone: a
 * number with a point or an exponent is a float, one without is an integer, and NaN and the
 * infinities are bare words, which standard JSON lacks. The two halves must therefore change
 * together. An error yields a message with a byte position and no values.
 */
#include "platform/foundation/user_defaults_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/foundation/json_text.h"

namespace platform {
namespace {

void appendFloat(std::string& out, float value) {
    if (std::isnan(value)) {
        out += "NaN";
    } else if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
    } else {
        char buffer[32];
        // Without a format or precision, to_chars gives the shortest digits that read back as the
        // same float, whatever the locale. It writes no terminating zero, so the length comes from
        // the returned pointer. The value 3 gives "3", which becomes "3.0" below, while "1e+10"
        // already shows that it is a float.
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
        const std::string_view digits(buffer, static_cast<size_t>(written.ptr - buffer));
        out += digits;
        // A float must not read back as an integer.
        if (digits.find_first_of(".eE") == std::string_view::npos) out += ".0";
    }
}

void appendValue(std::string& out, const DefaultsValue& value) {
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The exact type is compared, so a boolean is not taken for an integer. The last
            // branch takes whatever is left, which must be a list of texts.
            if constexpr (std::is_same_v<T, std::int64_t>) {
                out += std::to_string(v);
            } else if constexpr (std::is_same_v<T, float>) {
                appendFloat(out, v);
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::string>) {
                appendQuotedJsonText(out, v);
            } else {
                out += '[';
                for (size_t i = 0; i < v.size(); ++i) {
                    if (i > 0) out += ", ";
                    appendQuotedJsonText(out, v[i]);
                }
                out += ']';
            }
        },
        value);
}

// The first byte tells the length of the sequence and each following byte carries six bits. U+00E9
// becomes C3 A9, and U+20AC becomes E2 82 AC. Surrogates are not checked here; readUnicodeEscape
// rejects or joins them first.
void appendUtf8(std::string& out, char32_t codePoint) {
    auto byte = [&out](char32_t bits) {
        out += static_cast<char>(static_cast<unsigned char>(bits));
    };
    if (codePoint < 0x80) {
        byte(codePoint);
    } else if (codePoint < 0x800) {
        byte(0xC0 | (codePoint >> 6));
        byte(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        byte(0xE0 | (codePoint >> 12));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    } else {
        byte(0xF0 | (codePoint >> 18));
        byte(0x80 | ((codePoint >> 12) & 0x3F));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    }
}

// A reader for the one JSON shape the file holds. Each step returns nullopt (or false) after
// recording the first error; nothing is read past it.
class Reader {
public:
    // Only a view is kept, so the text must outlive the reader.
    explicit Reader(std::string_view text) : text_(text) {}

    DecodedDefaults readDocument() {
        DecodedDefaults result;
        skipSpace();
        if (!expect('{')) return failed();
        skipSpace();
        if (!consume('}')) {
            // A comma must be followed by another key, so a trailing comma before the brace is an
            // error.
            do {
                skipSpace();
                auto key = readText();
                if (!key) return failed();
                skipSpace();
                if (!expect(':')) return failed();
                skipSpace();
                auto value = readValue();
                if (!value) return failed();
                // When a key appears twice, the later value wins.
                result.values.insert_or_assign(std::move(*key), std::move(*value));
                skipSpace();
            } while (consume(','));
            if (!expect('}')) return failed();
        }
        skipSpace();
        if (pos_ != text_.size()) {
            fail("text after the closing brace");
            return failed();
        }
        return result;
    }

private:
    // Values read before the error are dropped, so a damaged file never gives a partial set.
    DecodedDefaults failed() const { return DecodedDefaults{{}, error_}; }

    void fail(std::string_view reason) {
        // Only the first failure is kept, with the position where it was found, so a later report
        // cannot hide the cause.
        if (error_.empty()) error_ = std::string(reason) + " at byte " + std::to_string(pos_);
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    // The zero returned at the end matches no character the grammar looks for, so callers fall
    // through to their error. A zero byte in the text looks the same, which is why consume() also
    // asks atEnd().
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    void skipSpace() {
        while (!atEnd() && (peek() == ' ' || peek() == '\n' || peek() == '\r' || peek() == '\t'))
            ++pos_;
    }

    bool consume(char c) {
        if (atEnd() || peek() != c) return false;
        ++pos_;
        return true;
    }

    bool expect(char c) {
        if (consume(c)) return true;
        fail(std::string("expected '") + c + "'");
        return false;
    }

    bool consumeWord(std::string_view word) {
        // substr stops at the end of the text, so a word cut short simply does not match. What
        // follows the word is not looked at: "truex" gives true, and the 'x' then fails where a
        // comma or closing bracket is expected.
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    std::optional<DefaultsValue> readValue() {
        const char c = peek();
        if (c == '"') {
            if (auto text = readText()) return DefaultsValue(std::move(*text));
            return std::nullopt;
        }
        if (c == '[') return readTexts();
        if (consumeWord("true")) return DefaultsValue(true);
        if (consumeWord("false")) return DefaultsValue(false);
        if (consumeWord("NaN")) return DefaultsValue(std::nanf(""));
        if (consumeWord("Infinity")) return DefaultsValue(HUGE_VALF);
        // Tried before the number test, since readNumber() would take the '-' alone and call it
        // malformed.
        if (consumeWord("-Infinity")) return DefaultsValue(-HUGE_VALF);
        if (c == '-' || (c >= '0' && c <= '9')) return readNumber();
        fail("expected an integer, number, boolean, string or array of strings");
        return std::nullopt;
    }

    std::optional<DefaultsValue> readTexts() {
        // readValue() has seen the bracket but not moved past it.
        ++pos_;  // the '['
        std::vector<std::string> texts;
        skipSpace();
        // An empty list is accepted here, because the loop below needs at least one text.
        if (consume(']')) return DefaultsValue(std::move(texts));
        do {
            skipSpace();
            auto text = readText();
            if (!text) return std::nullopt;
            texts.push_back(std::move(*text));
            skipSpace();
        } while (consume(','));
        if (!expect(']')) return std::nullopt;
        return DefaultsValue(std::move(texts));
    }

    // Gathers the run of characters that can occur in a number without checking their order, then
    // lets from_chars judge it. The whole run must be used: "1-2" stops after the 1 and is
    // rejected, as is "+5", because from_chars accepts no leading plus.
    std::optional<DefaultsValue> readNumber() {
        const size_t start = pos_;
        while (!atEnd() &&
               std::string_view("+-0123456789.eE").find(peek()) != std::string_view::npos)
            ++pos_;
        const std::string_view token = text_.substr(start, pos_ - start);
        const char* first = token.data();
        const char* last = token.data() + token.size();
        // The same rule the encoder keeps: "3" is an integer and "3.0" a float.
        if (token.find_first_of(".eE") == std::string_view::npos) {
            std::int64_t integer = 0;
            const auto parsed = std::from_chars(first, last, integer);
            if (parsed.ec == std::errc::result_out_of_range) {
                // Goes back so that the message names the number's first byte, not the one after
                // it.
                pos_ = start;
                fail("integer out of range");
                return std::nullopt;
            }
            if (parsed.ec == std::errc() && parsed.ptr == last) return DefaultsValue(integer);
        } else {
            float number = 0;
            const auto parsed = std::from_chars(first, last, number);
            if (parsed.ec == std::errc() && parsed.ptr == last) return DefaultsValue(number);
        }
        pos_ = start;
        fail("malformed number");
        return std::nullopt;
    }

    std::optional<std::string> readText() {
        if (!expect('"')) return std::nullopt;
        std::string text;
        while (!atEnd()) {
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return text;
            }
            // The cast keeps bytes of 0x80 and above, which belong to UTF-8 sequences, from
            // comparing as negative and being refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("control character in a string");
                return std::nullopt;
            }
            // Steps past the character first, so that after a backslash readEscape() starts at the
            // letter of the escape.
            ++pos_;
            if (c != '\\') {
                text += c;
            } else if (!readEscape(text)) {
                return std::nullopt;
            }
        }
        fail("unterminated string");
        return std::nullopt;
    }

    // Reads the escape after a backslash into text.
    bool readEscape(std::string& text) {
        const char c = peek();
        ++pos_;
        switch (c) {
            case '"':
                text += '"';
                return true;
            case '\\':
                text += '\\';
                return true;
            case '/':
                text += '/';
                return true;
            case 'b':
                text += '\b';
                return true;
            case 'f':
                text += '\f';
                return true;
            case 'n':
                text += '\n';
                return true;
            case 'r':
                text += '\r';
                return true;
            case 't':
                text += '\t';
                return true;
            case 'u':
                return readUnicodeEscape(text);
            default:
                // Steps back so that the message names the unknown character. When the text ends
                // right after the backslash, this also returns pos_ to the end, which substr
                // needs: it throws for a start beyond the size.
                --pos_;
                fail("unknown escape");
                return false;
        }
    }

    // Reads XXXX after "\u", and the second half of a surrogate pair, into text as UTF-8.
    bool readUnicodeEscape(std::string& text) {
        auto unit = readHex4();
        if (!unit) return false;
        char32_t codePoint = *unit;
        // A low half cannot come first; it is valid only after a high half, handled below.
        if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
            fail("unpaired surrogate");
            return false;
        }
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            if (!consumeWord("\\u")) {
                fail("unpaired surrogate");
                return false;
            }
            auto low = readHex4();
            if (!low) return false;
            if (*low < 0xDC00 || *low > 0xDFFF) {
                fail("unpaired surrogate");
                return false;
            }
            // Each half carries ten bits. For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (*low - 0xDC00);
        }
        appendUtf8(text, codePoint);
        return true;
    }

    std::optional<char32_t> readHex4() {
        unsigned value = 0;
        const auto digits = text_.substr(pos_, 4);
        const auto parsed =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        // Near the end of the text substr gives fewer than four characters, and from_chars stops
        // early at a character that is no hexadecimal digit, as in "12G4". Both must fail, so the
        // length and the end pointer are checked as well as the error code.
        if (digits.size() != 4 || parsed.ec != std::errc() ||
            parsed.ptr != digits.data() + digits.size()) {
            fail("malformed \\u escape");
            return std::nullopt;
        }
        pos_ += 4;
        return static_cast<char32_t>(value);
    }

    std::string_view text_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

// Puts each entry on its own line. The separator is written before an entry, so none follows the
// last one; an empty map gives "{}" and a line break, which decodeDefaults() reads back as no
// values.
std::string encodeDefaults(const DefaultsMap& values) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : values) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        appendQuotedJsonText(out, key);
        out += ": ";
        appendValue(out, value);
    }
    out += first ? "}\n" : "\n}\n";
    return out;
}

DecodedDefaults decodeDefaults(std::string_view text) {
    // Each call has its own Reader, so calls share no position or error.
    return Reader(text).readDocument();
}

}  // namespace platform
