#pragma once

// The part of a JSON parse that every reader of a whole text shares: the size limit, a parser
// fit for the text, the read of one value with nothing after it, and the error texts. Only the
// JSON parse and the rows reader use this header.

#include <simdjson.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/foundation/json_parse.h"

namespace platform::json_detail {

namespace ondemand = simdjson::ondemand;

// The deepest nesting the parser is made to take; a larger limit cannot take effect.
inline constexpr std::size_t kParserDepthCeiling = simdjson::DEFAULT_MAX_DEPTH;

// The nesting limit a reader applies for `limits`.
inline std::size_t maxDepthFor(const JsonLimits& limits) {
    return std::min(limits.maxDepth, kParserDepthCeiling);
}

// "JSON body larger than N bytes" when the text is over the limit.
std::optional<std::string> tooLargeError(std::size_t size, const JsonLimits& limits);

std::string depthError(std::size_t maxDepth);

// A parser for a text of `length` bytes, its buffers allocated: the thread's own for a small
// text, kept for the texts that follow; for a larger one, `own`, whose buffers go with it.
// Null when there is no memory for the buffers.
ondemand::parser* parserFor(std::size_t length, std::optional<ondemand::parser>& own);

// Reads `text` with `reader`, which reads one value of a document (read(document) answering
// simdjson's error code, tooDeep() telling whether it stopped at the nesting limit), and checks
// that nothing follows it. Answers what was wrong with the text, empty when nothing was.
template <class Reader>
std::string readDocument(simdjson::padded_string_view text, std::size_t maxDepth, Reader& reader) {
    std::optional<ondemand::parser> own;
    ondemand::parser* parser = parserFor(text.length(), own);
    if (!parser) {
        return "JSON parse error: no memory for a text of " + std::to_string(text.length()) +
               " bytes";
    }
    ondemand::document source;
    // Faults found before the first value (bad UTF-8, an unclosed string) leave no document.
    simdjson::error_code error = parser->iterate(text).get(source);
    const bool iterated = !error;
    if (!error) error = reader.read(source);
    const char* rest = nullptr;
    // Anything after the value is a fault: at the end there is no location left.
    if (!error && !source.current_location().get(rest)) error = simdjson::TAPE_ERROR;
    if (reader.tooDeep()) return depthError(maxDepth);
    if (!error) return {};
    // Where the fault was noticed: at the faulty token or just after it.
    const char* location = nullptr;
    const bool placed = iterated && !source.current_location().get(location);
    return "JSON parse error" +
           (placed ? " near byte " + std::to_string(location - text.data()) : std::string()) +
           ": " + simdjson::error_message(error);
}

// A text's bytes: straight from the text when it has no escapes, else unescaped by the parser.
// A value read straight from the text is left for the iteration to pass over; a document that
// is one text is read through the parser, so that the document ends after it.
template <class Source>
simdjson::error_code readText(Source& source, std::string_view& out) {
    if constexpr (std::is_same_v<Source, ondemand::value>) {
        // The opening quote to the closing one, then any spaces, up to the next token.
        const std::string_view token = source.raw_json_token();
        // A text followed by a colon is a key where a value belongs. The iteration would pass
        // over it as a key and so misread the rest of the text, so it is a fault here.
        if (token.data()[token.size()] == ':') return simdjson::TAPE_ERROR;
        std::size_t close = token.size();
        while (close > 1 && token[close - 1] != '"')
            --close;
        const std::string_view bytes = token.substr(1, close > 1 ? close - 2 : 0);
        // Texts are short: a loop beats a call.
        bool escaped = false;
        for (const char c : bytes)
            escaped |= c == '\\';
        if (close > 1 && !escaped) {
            out = bytes;
            return simdjson::SUCCESS;
        }
    }
    return source.get_string().get(out);
}

// Integers stay integers; those beyond the int64 range but within 64 unsigned bits become
// doubles; an integer beyond 64 bits or a number beyond the double range is a fault. The number
// is classified first and then read by its type: simdjson 3.0's one-pass get_number() reads a
// double with more than 19 integer digits as 0.
template <class Source, class Sink>
simdjson::error_code readNumber(Source& source, Sink& sink) {
    ondemand::number_type type;
    if (const auto error = source.get_number_type().get(type)) return error;
    simdjson::error_code error = simdjson::SUCCESS;
    switch (type) {
        case ondemand::number_type::signed_integer: {
            std::int64_t value = 0;
            error = source.get_int64().get(value);
            if (!error) sink.integer(value);
            break;
        }
        case ondemand::number_type::unsigned_integer: {
            std::uint64_t value = 0;
            error = source.get_uint64().get(value);
            if (!error) sink.number(static_cast<double>(value));
            break;
        }
        default: {
            double value = 0;
            error = source.get_double().get(value);
            if (!error) sink.number(value);
            break;
        }
    }
    // One fault, whichever reader met it and however it names it (out of range, or not of the
    // reader's type).
    return error ? simdjson::NUMBER_ERROR : simdjson::SUCCESS;
}

// Reads a scalar of `type` from `source` (a value, or a document that is one scalar) and hands
// it to `sink`: null(), boolean(bool), integer(int64_t), number(double) or text(string_view).
template <class Source, class Sink>
simdjson::error_code readScalar(Source& source, ondemand::json_type type, Sink& sink) {
    switch (type) {
        case ondemand::json_type::number:
            return readNumber(source, sink);
        case ondemand::json_type::string: {
            std::string_view text;
            if (const auto error = readText(source, text)) return error;
            sink.text(text);
            return simdjson::SUCCESS;
        }
        case ondemand::json_type::boolean: {
            bool flag = false;
            if (const auto error = source.get_bool().get(flag)) return error;
            sink.boolean(flag);
            return simdjson::SUCCESS;
        }
        case ondemand::json_type::null: {
            bool isNull = false;
            if (const auto error = source.is_null().get(isNull)) return error;
            if (!isNull) return simdjson::N_ATOM_ERROR;
            sink.null();
            return simdjson::SUCCESS;
        }
        default:
            return simdjson::INCORRECT_TYPE;
    }
}

// Calls parse(padded_string_view) on a text whose string it takes: the text is read where it
// lies when the string has room for simdjson's padding after it, and freed when parse returns.
template <class Parse>
auto parseTaking(std::string&& text, Parse parse) {
    std::string taken = std::move(text);
    if (taken.capacity() < taken.size() + simdjson::SIMDJSON_PADDING)
        taken.reserve(taken.size() + simdjson::SIMDJSON_PADDING);
    return parse(simdjson::padded_string_view(taken.data(), taken.size(), taken.capacity()));
}

}  // namespace platform::json_detail
