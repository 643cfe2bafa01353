#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Reading the URLs handed to the program, by hand rather than with a URL library: the scheme is
// compared exactly as written (a library lower-cases it), and a URL of the program's own scheme
// needs no host ("kskestrix:?flight=BAW123").

// The scheme of the program's own launch URLs.
inline constexpr std::string_view kLaunchURLScheme = "kskestrix";

// The parts of a URL that the program reads; views into the URL's text.
struct URLParts {
    std::string_view scheme;                   // as written, letter case kept
    std::optional<std::string_view> query;     // after the first '?', up to the fragment
    std::optional<std::string_view> fragment;  // after the first '#'
};

// The URL's parts, or nullopt when the text is not a URL: it must start with a scheme (a letter,
// then letters, digits, '+', '-' or '.') and a ':', and hold only characters that a URL holds as
// they stand (no space, no control character, no byte beyond ASCII; others are percent-encoded).
std::optional<URLParts> splitURL(std::string_view url);

// A query's keys and values, decoded.
using QueryDictionary = std::unordered_map<std::string, std::string>;

// Reads a query of key=value parts joined by '&'. In each part the text before the first '=' is
// the key and the text up to the next '=' the value (a=b=c gives a and b); a part without '='
// is skipped, and so is one whose key or value is not valid percent-encoded UTF-8 ('+' stays a
// plus sign). A later part with the same key replaces the earlier value.
QueryDictionary parseQueryString(std::string_view query);

// The integer a text starts with: leading white space, an optional sign, decimal digits up to
// the first other character; 0 without digits; beyond the 32-bit range, the largest or smallest
// 32-bit integer.
int integerReading(std::string_view text);
