#pragma once

// The storage behind shared JSON values. Only the JSON value type and the parser use this header.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <string_view>

#include "platform/foundation/json_value.h"

namespace platform::json_detail {

struct ObjectBody;

// One value inside a document. A container's children lie side by side in the same document.
struct Node {
    Json::Kind kind;
    std::uint32_t size;  // bytes of a text, elements of an array, members of an object
    union {
        bool boolean;
        std::int64_t integer;
        double number;
        const char* text;
        const Node* elements;
        const ObjectBody* object;
    };

    static Node null() noexcept { return withKind(Json::Kind::Null); }
    static Node ofBool(bool value) noexcept {
        Node node = withKind(Json::Kind::Bool);
        node.boolean = value;
        return node;
    }
    static Node ofInteger(std::int64_t value) noexcept {
        Node node = withKind(Json::Kind::Integer);
        node.integer = value;
        return node;
    }
    static Node ofDouble(double value) noexcept {
        Node node = withKind(Json::Kind::Double);
        node.number = value;
        return node;
    }
    // `text` must live in the node's document.
    static Node ofText(std::string_view text) noexcept {
        Node node = withKind(Json::Kind::Text, static_cast<std::uint32_t>(text.size()));
        node.text = text.data();
        return node;
    }
    static Node ofArray(const Node* elements, std::uint32_t count) noexcept {
        Node node = withKind(Json::Kind::Array, count);
        node.elements = elements;
        return node;
    }
    static Node ofObject(const ObjectBody* body, std::uint32_t count) noexcept {
        Node node = withKind(Json::Kind::Object, count);
        node.object = body;
        return node;
    }
    std::string_view textView() const noexcept { return {text, size}; }

private:
    static Node withKind(Json::Kind kind, std::uint32_t size = 0) noexcept {
        Node node;
        node.kind = kind;
        node.size = size;
        node.integer = 0;
        return node;
    }
};

struct Member {
    std::string_view key;
    Node value;
};

// One slot of an object's hash index. The tag (high bits of the key's hash) spares most key
// comparisons, and with them most visits to the members.
struct IndexSlot {
    std::uint32_t position;  // the member's position + 1; 0 when the slot is empty
    std::uint32_t tag;
};

// An object's members in document order and, for objects large enough to be worth it, a hash
// index over them (open addressing, linear probing, at most half full).
struct ObjectBody {
    const Member* members;
    const IndexSlot* index;
    std::uint32_t indexMask;
};

// A count or byte size as nodes hold it; throws std::length_error beyond 4 GiB.
std::uint32_t checkedSize(std::size_t size);

// The value stored under `key` in an object node, or null when there is none.
const Node* findMember(const Node& object, std::string_view key) noexcept;

// A block of JSON values that live and die together: a parsed document, or one array, object or
// long text built in code. The values pointing into it hold references; the last one frees it.
class Document {
public:
    // `expectedBytes` sizes the first block of the arena; later blocks grow as needed.
    explicit Document(std::size_t expectedBytes)
        : arena_(std::max(expectedBytes, kSmallestBlock)) {}
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    void retain() const noexcept { references_.fetch_add(1, std::memory_order_relaxed); }
    void release() const noexcept {
        if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    // Uninitialised room for `count` objects of a trivially copyable type. Values are placed in it
    // with placement new, which builds them in place: copying a node in through a temporary on
    // the stack costs the converter a store-forwarding stall per value.
    template <class T>
    T* allocate(std::size_t count) {
        return static_cast<T*>(arena_.allocate(count * sizeof(T), alignof(T)));
    }
    // A copy of `text` in the arena. Texts are packed into chunks that end at least
    // kTextReadAhead bytes after their last text, so that many bytes can be read from the start
    // of any text (a value copies short texts out whole).
    std::string_view copyText(std::string_view text) {
        if (text.size() + kTextReadAhead > textRoom_) startTextChunk(text.size());
        char* copy = textCursor_;
        if (!text.empty()) std::memcpy(copy, text.data(), text.size());
        textCursor_ += text.size();
        textRoom_ -= text.size();
        return {copy, text.size()};
    }
    static constexpr std::size_t kTextReadAhead = 16;

    Node root = Node::null();

private:
    static constexpr std::size_t kSmallestBlock = 256;
    static constexpr std::size_t kFirstTextChunk = 256;

    ~Document() = default;
    void startTextChunk(std::size_t textSize);

    mutable std::atomic<std::size_t> references_{1};
    std::pmr::monotonic_buffer_resource arena_;
    char* textCursor_ = nullptr;
    std::size_t textRoom_ = 0;
    std::size_t nextTextChunk_ = kFirstTextChunk;
};

// The reference a builder holds on the document it fills.
struct DocumentRelease {
    void operator()(const Document* document) const noexcept { document->release(); }
};
using DocumentHandle = std::unique_ptr<Document, DocumentRelease>;

inline DocumentHandle makeDocument(std::size_t expectedBytes) {
    return DocumentHandle(new Document(expectedBytes));
}

// Writes an object's members into a document, `capacity` of them at most, then settles duplicate
// keys (the last value wins, in the place of the key's first appearance) and indexes large objects
// for keyed lookup. Settling at the end, in one pass, keeps the index hot in the cache.
class ObjectWriter {
public:
    ObjectWriter(Document& document, std::size_t capacity);
    // Copies the key into the document.
    void add(std::string_view key, Node value);
    Node finish();

private:
    Document& document_;
    Member* members_;
    std::uint32_t capacity_;
    std::uint32_t count_ = 0;
};

// A copy of `node`, and everything under it, in `into`.
Node copyNode(Document& into, const Node& node);

// The bridge between values and nodes; only this header's users see it.
struct Access {
    // A value for a node of `document`: scalars and short texts are copied out, the rest shares
    // the document.
    static Json wrap(const Document& document, const Node& node);
    // A copy of `value` as a node of `into`.
    static Node copyInto(Document& into, const Json& value);
};

}  // namespace platform::json_detail
