/*
 * Parses reply bodies with simdjson and copies what the tests ask for into standard types. Each
 * function that takes a body parses it afresh with a parser of its own, picks the root or a
 * member, checks its type and converts it. Failure at any step comes back as an empty optional,
 * except in rootOf, which names what it found. Elements point into their parser's memory, so the
 * parser must outlive the conversion and no element may leave those functions.
 */
#include "tests/tools/json_probe.h"

#include <simdjson.h>

namespace json_probe {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

std::optional<element> parse(simdjson::dom::parser& parser, std::string_view body) {
    element root;
    if (parser.parse(body.data(), body.size()).get(root) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return root;
}

Value valueOf(element item) {
    switch (item.type()) {
        case element_type::STRING:
            return std::string(std::string_view(item.get_string()));
        // A number's spelling decides: 5 arrives as an integer and 5.0 as a decimal, a difference
        // the tests rely on.
        case element_type::INT64:
            return int64_t(item.get_int64());
        case element_type::UINT64:
            return static_cast<int64_t>(uint64_t(item.get_uint64()));
        case element_type::DOUBLE:
            return double(item.get_double());
        // Takes in null, booleans and nested arrays or objects.
        default:
            return std::monostate{};
    }
}

std::optional<Row> rowOf(element item) {
    if (item.type() != element_type::ARRAY) return std::nullopt;
    Row row;
    for (element value : item.get_array())
        row.push_back(valueOf(value));
    return row;
}

// Takes an optional so that a failed parse can be passed straight in and comes out as a missing
// member.
std::optional<element> memberOf(std::optional<element> root, std::string_view name) {
    if (!root || root->type() != element_type::OBJECT) return std::nullopt;
    element member;
    if (root->get_object().at_key(name).get(member) != simdjson::SUCCESS) return std::nullopt;
    return member;
}

}  // namespace

Root rootOf(std::string_view body) {
    simdjson::dom::parser parser;
    const auto root = parse(parser, body);
    if (!root) return Root::NotJson;
    if (root->type() == element_type::OBJECT) return Root::Object;
    if (root->type() == element_type::ARRAY) return Root::Array;
    return Root::Other;
}

std::optional<std::map<std::string, Row>> planesOf(std::string_view body) {
    simdjson::dom::parser parser;
    const auto planes = memberOf(parse(parser, body), "planes");
    if (!planes || planes->type() != element_type::OBJECT) return std::nullopt;
    std::map<std::string, Row> rows;
    for (const auto field : planes->get_object()) {
        auto row = rowOf(field.value);
        // One member that is not an array rejects the whole reply, so a broken row cannot pass for
        // a missing one.
        if (!row) return std::nullopt;
        rows.emplace(std::string(field.key), std::move(*row));
    }
    return rows;
}

std::optional<std::vector<Row>> pathOf(std::string_view body) {
    simdjson::dom::parser parser;
    const auto path = memberOf(parse(parser, body), "path");
    if (!path || path->type() != element_type::ARRAY) return std::nullopt;
    std::vector<Row> rows;
    for (element item : path->get_array()) {
        auto row = rowOf(item);
        if (!row) return std::nullopt;
        rows.push_back(std::move(*row));
    }
    return rows;
}

std::optional<Value> serverTimeOf(std::string_view body) {
    simdjson::dom::parser parser;
    const auto time = memberOf(parse(parser, body), "servertime");
    // A null servertime is still a member: it gives an optional holding monostate, not an empty
    // one.
    if (!time) return std::nullopt;
    return valueOf(*time);
}

std::optional<std::string> firstElementOf(std::string_view body) {
    simdjson::dom::parser parser;
    const auto root = parse(parser, body);
    if (!root || root->type() != element_type::ARRAY) return std::nullopt;
    element first;
    // An empty array has no element 0, so at() reports an error here.
    if (root->get_array().at(0).get(first) != simdjson::SUCCESS) return std::nullopt;
    return simdjson::minify(first);
}

bool isText(const Value& value) {
    return std::holds_alternative<std::string>(value);
}

bool isNumber(const Value& value) {
    return std::holds_alternative<int64_t>(value) || std::holds_alternative<double>(value);
}

// Gives 0.0 for a text or monostate, so a caller who must tell that from a real zero asks isNumber
// first.
double number(const Value& value) {
    if (const auto* integer = std::get_if<int64_t>(&value)) return static_cast<double>(*integer);
    if (const auto* decimal = std::get_if<double>(&value)) return *decimal;
    return 0.0;
}

}  // namespace json_probe
