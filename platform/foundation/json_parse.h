#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/foundation/json_value.h"

namespace platform {

struct JsonLimits {
    // Arrays and objects nested in one another; "[[]]" nests 2. Capped at 1024.
    std::size_t maxDepth = 64;
    // The size of the whole text. Capped just below 4 GiB.
    std::size_t maxBytes = 64 * 1024 * 1024;
};

struct JsonParseResult {
    Json value;         // null when the parse failed
    std::string error;  // what was wrong with the text; empty on success
    bool ok() const noexcept { return error.empty(); }
};

// Parses one JSON document: a value of any kind, with whitespace around it and nothing else.
// The text must be UTF-8. Numbers stay as written: integers as 64-bit integers (those beyond the
// int64 range but within 64 unsigned bits as doubles), the rest as doubles; an integer beyond 64
// bits or a number beyond the double range is an error. Duplicate keys: the last value wins, in
// the place of the key's first appearance.
//
// The memory a parse takes, beyond the text and the values it leaves: about four bytes for each
// token of the text (a reply of aircraft rows has one for every four bytes or so), for the
// length of the parse.
//
// Errors read like "JSON parse error near byte 123: ..." (the place where the fault was noticed,
// at or just after it; not every fault has one), "JSON nesting deeper than 64" or "JSON body larger
// than 67108864 bytes". Any number of threads may parse at once.
JsonParseResult parseJson(std::string_view bytes, const JsonLimits& limits = {});

// The same for a text the parse may take: the parser reads it where it lies when the string has
// room to spare after it (as a string grown piece by piece mostly has), where the other form
// reads a copy, and the text is freed as soon as it has been read. For the large bodies of
// replies, whose parse this spares one copy of the whole text.
JsonParseResult parseJsonTaking(std::string&& text, const JsonLimits& limits = {});

}  // namespace platform
