#include "platform/foundation/json_parse.h"

#include <simdjson.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/json_document.h"

namespace platform {
namespace {

namespace ondemand = simdjson::ondemand;
using json_detail::Document;
using json_detail::Node;

// The deepest nesting the parser is made to take; a larger limit cannot take effect.
constexpr std::size_t kParserDepthCeiling = simdjson::DEFAULT_MAX_DEPTH;
// simdjson addresses its input with 32-bit offsets.
constexpr std::size_t kParserSizeCeiling = simdjson::SIMDJSON_MAXSIZE_BYTES;
// A thread keeps its parser, and the parser's buffers (up to four bytes for each byte of the
// text), for texts up to this size, the size of an ordinary reply; a larger text gets a parser of
// its own, whose buffers go when the parse ends.
constexpr std::size_t kKeptParserBytes = 4 * 1024 * 1024;

// The on-demand parser counts the root as depth 1 and opens a container only below its own
// limit, so it is made to reach one level deeper than the deepest nesting taken.
constexpr std::size_t kParserMaxDepth = kParserDepthCeiling + 1;

ondemand::parser& threadParser() {
    thread_local ondemand::parser parser;
    return parser;
}

// Builds a document from simdjson's on-demand parser, in one pass over the text, so that no
// second copy of the whole tree is ever held: each container's values go into one block of the
// arena of the right size. Every value is read, so every fault of the text is met.
class Builder {
public:
    // Containers of up to this many values (an aircraft's row among them) are not counted: their
    // values wait here, then go to the arena in one block. A larger one is counted, and the values
    // already built are then passed over.
    static constexpr std::size_t kUncountedValues = 16;

    Builder(Document& document, std::size_t maxDepth) : document_(document), maxDepth_(maxDepth) {}

    simdjson::error_code root(ondemand::document& source, Node& out) {
        bool scalar = false;
        if (const auto error = source.is_scalar().get(scalar)) return error;
        if (scalar) {
            // simdjson reads a document that is one scalar through the document itself.
            ondemand::json_type type;
            if (const auto error = source.type().get(type)) return error;
            return this->scalar(source, type, out);
        }
        ondemand::value value;
        if (const auto error = source.get_value().get(value)) return error;
        return build(value, 0, out);
    }

    bool tooDeep() const noexcept { return tooDeep_; }

private:
    // `depth` counts the containers around `value`.
    simdjson::error_code build(ondemand::value value, std::size_t depth, Node& out) {
        ondemand::json_type type;
        if (const auto error = value.type().get(type)) return error;
        switch (type) {
            case ondemand::json_type::array:
                return array(value, depth + 1, out);
            case ondemand::json_type::object:
                return object(value, depth + 1, out);
            default:
                return scalar(value, type, out);
        }
    }

    simdjson::error_code array(ondemand::value value, std::size_t depth, Node& out) {
        if (depth > maxDepth_) return tooDeepError();
        ondemand::array array;
        if (const auto error = value.get_array().get(array)) return error;
        Node first[kUncountedValues];
        std::size_t built = 0;
        bool more = false;
        for (auto element : array) {
            ondemand::value child;
            if (built == kUncountedValues) {
                more = true;
                break;
            }
            if (const auto error = std::move(element).get(child)) return error;
            if (const auto error = build(child, depth, first[built])) return error;
            ++built;
        }
        std::size_t count = built;
        if (more) {
            bool ignored = false;
            if (const auto error = array.reset().get(ignored)) return error;
            if (const auto error = array.count_elements().get(count)) return error;
        }
        Node* block = document_.allocateArray(json_detail::checkedSize(count));
        std::uninitialized_copy_n(first, built, block + 1);
        if (more) {
            std::size_t index = 0;
            for (auto element : array) {
                if (index < built) {  // built already: only its place is passed over
                    ++index;
                    continue;
                }
                ondemand::value child;
                Node node;
                if (const auto error = std::move(element).get(child)) return error;
                if (const auto error = build(child, depth, node)) return error;
                // The count came from the same text; should they ever differ, nothing is
                // written past the block.
                if (index == count) return simdjson::TAPE_ERROR;
                new (block + 1 + index++) Node(node);
            }
            if (index != count) return simdjson::TAPE_ERROR;
        }
        out = Node::ofArray(block);
        return simdjson::SUCCESS;
    }

    simdjson::error_code object(ondemand::value value, std::size_t depth, Node& out) {
        if (depth > maxDepth_) return tooDeepError();
        ondemand::object object;
        if (const auto error = value.get_object().get(object)) return error;
        json_detail::Member first[kUncountedValues];
        std::size_t built = 0;
        bool more = false;
        for (auto member : object) {
            if (built == kUncountedValues) {
                more = true;
                break;
            }
            if (const auto error = field(std::move(member), depth, first[built])) return error;
            ++built;
        }
        std::size_t count = built;
        if (more) {
            bool ignored = false;
            if (const auto error = object.reset().get(ignored)) return error;
            if (const auto error = object.count_fields().get(count)) return error;
        }
        json_detail::ObjectWriter writer(document_, count);
        for (std::size_t i = 0; i < built; ++i)
            writer.addCopied(first[i]);
        if (more) {
            std::size_t index = 0;
            for (auto member : object) {
                if (index < built) {  // built already: only its place is passed over
                    ++index;
                    continue;
                }
                json_detail::Member read;
                if (const auto error = field(std::move(member), depth, read)) return error;
                if (index++ == count) return simdjson::TAPE_ERROR;
                writer.addCopied(read);
            }
            if (index != count) return simdjson::TAPE_ERROR;
        }
        out = writer.finish();
        return simdjson::SUCCESS;
    }

    // One member of an object, its key copied into the document.
    template <class Field>
    simdjson::error_code field(Field&& member, std::size_t depth, json_detail::Member& out) {
        ondemand::field field;
        std::string_view key;
        if (const auto error = std::forward<Field>(member).get(field)) return error;
        if (const auto error = field.unescaped_key().get(key)) return error;
        out.key = document_.copyText(key);
        return build(field.value(), depth, out.value);
    }

    // `source`: a value, or a document that is one scalar.
    template <class Source>
    simdjson::error_code scalar(Source& source, ondemand::json_type type, Node& out) {
        switch (type) {
            case ondemand::json_type::number:
                return number(source, out);
            case ondemand::json_type::string: {
                std::string_view text;
                if (const auto error = source.get_string().get(text)) return error;
                out = Node::ofText(document_.copyText(text));
                return simdjson::SUCCESS;
            }
            case ondemand::json_type::boolean: {
                bool flag = false;
                if (const auto error = source.get_bool().get(flag)) return error;
                out = Node::ofBool(flag);
                return simdjson::SUCCESS;
            }
            case ondemand::json_type::null: {
                bool isNull = false;
                if (const auto error = source.is_null().get(isNull)) return error;
                if (!isNull) return simdjson::N_ATOM_ERROR;
                out = Node::null();
                return simdjson::SUCCESS;
            }
            default:
                return simdjson::INCORRECT_TYPE;
        }
    }

    // Integers stay integers; those beyond the int64 range but within 64 unsigned bits become
    // doubles; an integer beyond 64 bits or a number beyond the double range is a fault.
    template <class Source>
    simdjson::error_code number(Source& source, Node& out) {
        ondemand::number_type type;
        if (const auto error = source.get_number_type().get(type)) return error;
        simdjson::error_code error = simdjson::SUCCESS;
        switch (type) {
            case ondemand::number_type::signed_integer: {
                std::int64_t value = 0;
                error = source.get_int64().get(value);
                out = Node::isSmallInteger(value) ? Node::ofSmallInteger(value)
                                                  : document_.wideInteger(value);
                break;
            }
            case ondemand::number_type::unsigned_integer: {
                std::uint64_t value = 0;
                error = source.get_uint64().get(value);
                out = document_.number(static_cast<double>(value));
                break;
            }
            default: {
                double value = 0;
                error = source.get_double().get(value);
                out = document_.number(value);
                break;
            }
        }
        // One fault, whichever reader met it and however it names it (out of range, or not of
        // the reader's type).
        return error ? simdjson::NUMBER_ERROR : simdjson::SUCCESS;
    }

    simdjson::error_code tooDeepError() {
        tooDeep_ = true;
        return simdjson::DEPTH_ERROR;
    }

    Document& document_;
    const std::size_t maxDepth_;
    bool tooDeep_ = false;
};

std::string depthError(std::size_t maxDepth) {
    return "JSON nesting deeper than " + std::to_string(maxDepth);
}

JsonParseResult failure(std::string error) {
    return {Json(), std::move(error)};
}

// Parses `text`, which has simdjson's padding readable after its end.
JsonParseResult parsePadded(simdjson::padded_string_view text, const JsonLimits& limits) {
    const std::size_t maxDepth = std::min(limits.maxDepth, kParserDepthCeiling);
    std::optional<ondemand::parser> ownParser;
    ondemand::parser& parser =
        text.length() <= kKeptParserBytes ? threadParser() : ownParser.emplace();
    if (parser.capacity() < text.length() || parser.max_depth() != kParserMaxDepth) {
        if (parser.allocate(std::max(text.length(), parser.capacity()), kParserMaxDepth)) {
            return failure("JSON parse error: no memory for a text of " +
                           std::to_string(text.length()) + " bytes");
        }
    }

    // The document takes about 2.3 times the bytes of a reply of aircraft rows; the arena's
    // blocks are only touched, and so only take memory, as they fill.
    const json_detail::DocumentHandle document = json_detail::makeDocument(text.length() * 2);
    Builder builder(*document, maxDepth);
    ondemand::document source;
    // Faults found before the first value (bad UTF-8, an unclosed string) leave no document.
    simdjson::error_code error = parser.iterate(text).get(source);
    const bool iterated = !error;
    if (!error) error = builder.root(source, document->root);
    const char* rest = nullptr;
    // Anything after the value is a fault: at the end there is no location left.
    if (!error && !source.current_location().get(rest)) error = simdjson::TAPE_ERROR;
    if (builder.tooDeep()) return failure(depthError(maxDepth));
    if (error) {
        // Where the fault was noticed: at the faulty token or just after it.
        const char* location = nullptr;
        const bool placed = iterated && !source.current_location().get(location);
        return failure(
            "JSON parse error" +
            (placed ? " near byte " + std::to_string(location - text.data()) : std::string()) +
            ": " + simdjson::error_message(error));
    }
    return {json_detail::Access::wrap(*document, document->root), {}};
}

std::optional<JsonParseResult> refuseTooLarge(std::size_t size, const JsonLimits& limits) {
    const std::size_t maxBytes = std::min(limits.maxBytes, kParserSizeCeiling);
    if (size <= maxBytes) return std::nullopt;
    return failure("JSON body larger than " + std::to_string(maxBytes) + " bytes");
}

}  // namespace

JsonParseResult parseJson(std::string_view bytes, const JsonLimits& limits) {
    if (auto refused = refuseTooLarge(bytes.size(), limits)) return std::move(*refused);
    // simdjson reads a little past the end of its input, so it reads a padded copy.
    const simdjson::padded_string padded(bytes.empty() ? std::string_view("") : bytes);
    return parsePadded(padded, limits);
}

JsonParseResult parseJsonTaking(std::string&& text, const JsonLimits& limits) {
    std::string taken = std::move(text);  // freed when the parse has read it
    if (auto refused = refuseTooLarge(taken.size(), limits)) return std::move(*refused);
    if (taken.capacity() < taken.size() + simdjson::SIMDJSON_PADDING)
        taken.reserve(taken.size() + simdjson::SIMDJSON_PADDING);
    return parsePadded(simdjson::padded_string_view(taken.data(), taken.size(), taken.capacity()),
                       limits);
}

}  // namespace platform
