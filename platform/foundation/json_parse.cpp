#include "platform/foundation/json_parse.h"

#include <simdjson.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/json_document.h"

namespace platform {
namespace {

namespace dom = simdjson::dom;
namespace ondemand = simdjson::ondemand;
using json_detail::Document;
using json_detail::Node;

// The deepest nesting simdjson's parsers accept by default (the tree parser and the on-demand
// one alike); a larger limit cannot take effect.
constexpr std::size_t kParserDepthCeiling = simdjson::DEFAULT_MAX_DEPTH;
// simdjson addresses its input with 32-bit offsets.
constexpr std::size_t kParserSizeCeiling = simdjson::SIMDJSON_MAXSIZE_BYTES;

// One tree parser per thread: a parser serves one document at a time, and keeping it keeps its
// buffers, sized for the largest document this thread has parsed.
dom::parser& threadParser() {
    thread_local dom::parser parser;
    return parser;
}

// Copies simdjson's tree into a document of our own. Each container's children are written into
// one block of the document's arena, whose size simdjson already knows.
class TreeConverter {
public:
    TreeConverter(Document& document, std::size_t maxDepth)
        : document_(document), maxDepth_(maxDepth) {}

    // `depth` counts the containers around `element`.
    Node convert(dom::element element, std::size_t depth) {
        switch (element.type()) {
            case dom::element_type::ARRAY:
                return convertArray(element.get_array().value_unsafe(), depth + 1);
            case dom::element_type::OBJECT:
                return convertObject(element.get_object().value_unsafe(), depth + 1);
            default:
                return convertScalar(element);
        }
    }

    bool tooDeep() const noexcept { return tooDeep_; }

private:
    Node convertScalar(dom::element element) {
        switch (element.type()) {
            case dom::element_type::INT64:
                return Node::ofInteger(element.get_int64().value_unsafe());
            case dom::element_type::UINT64:  // only those beyond the int64 range come as unsigned
                return Node::ofDouble(static_cast<double>(element.get_uint64().value_unsafe()));
            case dom::element_type::DOUBLE:
                return Node::ofDouble(element.get_double().value_unsafe());
            case dom::element_type::STRING:
                return Node::ofText(document_.copyText(element.get_string().value_unsafe()));
            case dom::element_type::BOOL:
                return Node::ofBool(element.get_bool().value_unsafe());
            default:
                return Node::null();
        }
    }

    // Children are converted here rather than through convert(), so that the common case, a
    // scalar, costs no recursive call.
    Node convertChild(dom::element element, std::size_t depth) {
        const dom::element_type type = element.type();
        if (type == dom::element_type::ARRAY || type == dom::element_type::OBJECT) {
            return convert(element, depth);
        }
        return convertScalar(element);
    }

    Node convertArray(dom::array array, std::size_t depth) {
        if (depth > maxDepth_) {
            tooDeep_ = true;
            return Node::null();
        }
        const auto count = static_cast<std::uint32_t>(array.size());
        Node* elements = document_.allocate<Node>(count);
        Node* next = elements;
        for (dom::element element : array) {
            new (next++) Node(convertChild(element, depth));
        }
        return Node::ofArray(elements, count);
    }

    Node convertObject(dom::object object, std::size_t depth) {
        if (depth > maxDepth_) {
            tooDeep_ = true;
            return Node::null();
        }
        json_detail::ObjectWriter writer(document_, object.size());
        for (const dom::key_value_pair& member : object) {
            writer.add(member.key, convertChild(member.value, depth));
        }
        return writer.finish();
    }

    Document& document_;
    const std::size_t maxDepth_;
    bool tooDeep_ = false;
};

// Walks a value with simdjson's on-demand parser, which stops at the first fault it meets.
// `depth` is the value's depth as the on-demand parser counts it (the root is at 1); it opens a
// container only below its depth limit, so the walk stops at the limit, not one level past it.
simdjson::error_code walk(ondemand::value value, std::size_t depth) {
    if (depth >= kParserDepthCeiling) return simdjson::DEPTH_ERROR;
    ondemand::json_type type;
    if (const auto error = value.type().get(type)) return error;
    switch (type) {
        case ondemand::json_type::array: {
            ondemand::array array;
            if (const auto error = value.get_array().get(array)) return error;
            for (auto element : array) {
                ondemand::value child;
                if (const auto error = std::move(element).get(child)) return error;
                if (const auto error = walk(child, depth + 1)) return error;
            }
            return simdjson::SUCCESS;
        }
        case ondemand::json_type::object: {
            ondemand::object object;
            if (const auto error = value.get_object().get(object)) return error;
            for (auto member : object) {
                ondemand::field field;
                std::string_view key;
                if (const auto error = std::move(member).get(field)) return error;
                if (const auto error = field.unescaped_key().get(key)) return error;
                if (const auto error = walk(field.value(), depth + 1)) return error;
            }
            return simdjson::SUCCESS;
        }
        case ondemand::json_type::number: {
            ondemand::number number;
            return value.get_number().get(number);
        }
        case ondemand::json_type::string: {
            std::string_view text;
            return value.get_string().get(text);
        }
        case ondemand::json_type::boolean: {
            bool flag = false;
            return value.get_bool().get(flag);
        }
        case ondemand::json_type::null: {
            bool isNull = false;
            if (const auto error = value.is_null().get(isNull)) return error;
            return isNull ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
        }
    }
    return simdjson::INCORRECT_TYPE;
}

// Where a text that the tree parser rejected goes wrong, when that can be told: the tree parser
// does not say, so the text is walked again on demand up to the fault (the place it names is the
// faulty token or the one after it) or, when the value itself is sound, up to what follows it.
// Faults found before the first value (bad UTF-8, an unclosed string) and faults in a document
// that is a single scalar have no place to name.
std::optional<std::size_t> faultOffset(std::string_view bytes) {
    const simdjson::padded_string padded(bytes);
    ondemand::parser parser;
    ondemand::document document;
    ondemand::value root;
    if (parser.iterate(padded).get(document) || document.get_value().get(root)) return {};
    (void)walk(root, 1);
    const char* location = nullptr;
    if (document.current_location().get(location)) return {};
    return static_cast<std::size_t>(location - padded.data());
}

std::string depthError(std::size_t maxDepth) {
    return "JSON nesting deeper than " + std::to_string(maxDepth);
}

JsonParseResult failure(std::string error) {
    return {Json(), std::move(error)};
}

}  // namespace

JsonParseResult parseJson(std::string_view bytes, const JsonLimits& limits) {
    const std::size_t maxBytes = std::min(limits.maxBytes, kParserSizeCeiling);
    const std::size_t maxDepth = std::min(limits.maxDepth, kParserDepthCeiling);
    if (bytes.size() > maxBytes) {
        return failure("JSON body larger than " + std::to_string(maxBytes) + " bytes");
    }

    if (bytes.empty()) bytes = "";  // simdjson copies its input, and must not copy from null

    dom::element tree;
    if (const auto error = threadParser().parse(bytes.data(), bytes.size()).get(tree)) {
        if (error == simdjson::DEPTH_ERROR) return failure(depthError(maxDepth));
        const std::optional<std::size_t> offset = faultOffset(bytes);
        return failure("JSON parse error" +
                       (offset ? " near byte " + std::to_string(*offset) : std::string()) + ": " +
                       simdjson::error_message(error));
    }

    // Converted values take about three times the bytes of their text (a reply of aircraft rows
    // 2.8 times), so the arena's first block mostly holds them all.
    const json_detail::DocumentHandle document = json_detail::makeDocument(bytes.size() * 3);
    TreeConverter converter(*document, maxDepth);
    document->root = converter.convert(tree, 0);
    if (converter.tooDeep()) return failure(depthError(maxDepth));
    return {json_detail::Access::wrap(*document, document->root), {}};
}

}  // namespace platform
