/*
 * Picks the message number and the address out of a page's text. readMessagePage narrows a view of
 * the page step by step, and text is copied only when withLineBreaks builds the address. For
 * example, "<--- 12,a<br>b,c --->" gives 12 and "a", a line break, "b".
 */
#include "screens/message_page.h"

#include <climits>
#include <cstdint>

namespace {

constexpr std::string_view kOpening = "<---";
constexpr std::string_view kClosing = "--->";
constexpr std::string_view kBlanks = " \t\n\r\v\f";
constexpr std::string_view kLineBreakTag = "<br>";

int leadingInteger(std::string_view text) {
    const auto start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return 0;
    text.remove_prefix(start);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // The limit is one above INT_MAX so that -2147483648 still reads exactly; stopping there
        // also keeps value from overflowing 64 bits.
        if (value > static_cast<std::int64_t>(INT_MAX) + 1) break;  // beyond int either way
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string withLineBreaks(std::string_view address) {
    std::string replaced;
    for (auto tag = address.find(kLineBreakTag); tag != std::string_view::npos;
         tag = address.find(kLineBreakTag)) {
        replaced.append(address.substr(0, tag)).push_back('\n');
        address.remove_prefix(tag + kLineBreakTag.size());
    }
    replaced.append(address);
    return replaced;
}

}  // namespace

std::optional<MessageAnnouncement> readMessagePage(std::string_view page) {
    const auto opening = page.find(kOpening);
    if (opening == std::string_view::npos) return std::nullopt;
    page.remove_prefix(opening + kOpening.size());
    // When only blanks are left the search gives npos, which min turns into the remaining length,
    // because removing more than that is undefined.
    page.remove_prefix(std::min(page.find_first_not_of(kBlanks), page.size()));
    // Without a closing mark find gives npos, and substr then takes the rest.
    const std::string_view message = page.substr(0, page.find(kClosing));

    const auto comma = message.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view address = message.substr(comma + 1);
    address = address.substr(0, address.find(','));
    return MessageAnnouncement{leadingInteger(message.substr(0, comma)), withLineBreaks(address)};
}
