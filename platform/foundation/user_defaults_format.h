#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// One stored user-defaults value.
using DefaultsValue =
    std::variant<std::int64_t, float, bool, std::string, std::vector<std::string>>;
using DefaultsMap = std::map<std::string, DefaultsValue, std::less<>>;

// The user-defaults file is one JSON object, a member per key, in key order:
//
//   {
//     "kMoveShips": 1,
//     "ksHomeLat": 51.47,
//     "ksHomeLocation": true,
//     "prevStartupVersions": ["1.0.0"]
//   }
//
// Integers are written without a fraction and floats always with one (or an exponent), so the
// kind survives the round trip; a float is written in its shortest form that reads back as the
// same float, and non-finite floats as NaN, Infinity and -Infinity. Texts are JSON strings:
// quotes, backslashes and control characters are escaped and every other byte (UTF-8 included)
// is written as it is, so any text reads back unchanged.
std::string encodeDefaults(const DefaultsMap& values);

struct DecodedDefaults {
    DefaultsMap values;
    std::string error;  // empty when the whole text was read; else what was wrong, and where

    bool ok() const { return error.empty(); }
};

// Reads what encodeDefaults writes, and any JSON object of integers, numbers, booleans, strings
// and arrays of strings (a later member replaces an earlier one of the same key). Anything else
// -- other JSON values, bad syntax, an integer beyond 64 bits -- is an error, and no values are
// returned with it.
DecodedDefaults decodeDefaults(std::string_view text);

}  // namespace platform
