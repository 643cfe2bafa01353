#include "platform/foundation/json_parse.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/json_document.h"
#include "platform/foundation/json_ondemand.h"

namespace platform {
namespace {

using json_detail::Document;
using json_detail::Node;
namespace ondemand = simdjson::ondemand;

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

    simdjson::error_code read(ondemand::document& source) { return root(source, document_.root); }

    bool tooDeep() const noexcept { return tooDeep_; }

private:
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
            // The count comes from a second pass over the same text; a malformed text can make
            // the two passes disagree, and the block must hold what was built already.
            if (count < built) return simdjson::TAPE_ERROR;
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
            if (count < built) return simdjson::TAPE_ERROR;  // as for arrays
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

    // What a scalar of the text becomes in the document.
    struct NodeSink {
        Document& document;
        Node& out;
        void null() { out = Node::null(); }
        void boolean(bool value) { out = Node::ofBool(value); }
        void integer(std::int64_t value) {
            out = Node::isSmallInteger(value) ? Node::ofSmallInteger(value)
                                              : document.wideInteger(value);
        }
        void number(double value) { out = document.number(value); }
        void text(std::string_view text) { out = Node::ofText(document.copyText(text)); }
    };

    // `source`: a value, or a document that is one scalar.
    template <class Source>
    simdjson::error_code scalar(Source& source, ondemand::json_type type, Node& out) {
        NodeSink sink{document_, out};
        return json_detail::readScalar(source, type, sink);
    }

    simdjson::error_code tooDeepError() {
        tooDeep_ = true;
        return simdjson::DEPTH_ERROR;
    }

    Document& document_;
    const std::size_t maxDepth_;
    bool tooDeep_ = false;
};

JsonParseResult failure(std::string error) {
    return {Json(), std::move(error)};
}

// Parses `text`, which has simdjson's padding readable after its end.
JsonParseResult parsePadded(simdjson::padded_string_view text, const JsonLimits& limits) {
    // The document takes about 2.3 times the bytes of a reply of aircraft rows; the arena's
    // blocks are only touched, and so only take memory, as they fill.
    const json_detail::DocumentHandle document = json_detail::makeDocument(text.length() * 2);
    const std::size_t maxDepth = json_detail::maxDepthFor(limits);
    Builder builder(*document, maxDepth);
    std::string error = json_detail::readDocument(text, maxDepth, builder);
    if (!error.empty()) return failure(std::move(error));
    return {json_detail::Access::wrap(*document, document->root), {}};
}

}  // namespace

JsonParseResult parseJson(std::string_view bytes, const JsonLimits& limits) {
    if (auto refused = json_detail::tooLargeError(bytes.size(), limits)) {
        return failure(std::move(*refused));
    }
    // simdjson reads a little past the end of its input, so it reads a padded copy.
    const simdjson::padded_string padded(bytes.empty() ? std::string_view("") : bytes);
    return parsePadded(padded, limits);
}

JsonParseResult parseJsonTaking(std::string&& text, const JsonLimits& limits) {
    std::string taken = std::move(text);  // freed when the parse has read it
    if (auto refused = json_detail::tooLargeError(taken.size(), limits)) {
        return failure(std::move(*refused));
    }
    return json_detail::parseTaking(std::move(taken), [&](simdjson::padded_string_view padded) {
        return parsePadded(padded, limits);
    });
}

}  // namespace platform
