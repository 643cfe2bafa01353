#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Reads the sample server's replies back with an independent JSON parser, so tests see them as a
// client would: which values are texts, whole numbers or decimals.
namespace json_probe {

// A row value; monostate stands for anything but a text or a number.
using Value = std::variant<std::monostate, std::string, int64_t, double>;
using Row = std::vector<Value>;

enum class Root { NotJson, Object, Array, Other };

Root rootOf(std::string_view body);

// The rows of the "planes" member by address; nothing when the body is not an object with a
// "planes" object whose members are all arrays.
std::optional<std::map<std::string, Row>> planesOf(std::string_view body);

// The rows of the "path" member; nothing when the body is not an object with a "path" array
// of arrays.
std::optional<std::vector<Row>> pathOf(std::string_view body);

// The "servertime" member; nothing when the body is not an object that has it.
std::optional<Value> serverTimeOf(std::string_view body);

// The first element of a top-level array, as JSON text; nothing for other bodies.
std::optional<std::string> firstElementOf(std::string_view body);

bool isText(const Value& value);
bool isNumber(const Value& value);
double number(const Value& value);  // an integer or a decimal as a double

}  // namespace json_probe
