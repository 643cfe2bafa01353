#pragma once

// The storage behind shared JSON values. Only the JSON value type and the parser use this header.
//
// A document is compact, because a reply of tens of megabytes is held whole: each value is one
// word, a container's values lie side by side after its count, and what does not fit in a word
// (a text, a double, an integer beyond 61 bits, a container) lies packed in the document's arena.

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <string_view>

#include "platform/foundation/json_value.h"

namespace platform::json_detail {

struct ObjectBody;

// One value inside a document, in one word: its tag in the top three bits and, below them,
// either the value itself (null, a bool, an integer that fits in 61 bits) or the address of the
// document's bytes that hold it. User-space addresses on 64-bit Linux fit in 57 bits.
//
// What an address leads to: a text, to its byte count (4 bytes, unaligned) followed by its bytes;
// an array, to a block of nodes whose first holds the element count (as a small integer) and the
// rest the elements; an object, to its ObjectBody; a double or a wide integer, to its 8 bytes.
class Node {
public:
    constexpr Node() noexcept = default;  // null
    static constexpr Node null() noexcept { return Node(); }
    static constexpr Node ofBool(bool value) noexcept {
        return Node(Tag::boolean, value ? 1u : 0u);
    }
    // An integer that fits in 61 bits; isSmallInteger() tells. Wider ones are ofWideInteger.
    static constexpr Node ofSmallInteger(std::int64_t value) noexcept {
        return Node(Tag::smallInteger, static_cast<std::uint64_t>(value) & kPayloadMask);
    }
    static constexpr bool isSmallInteger(std::int64_t value) noexcept {
        return value >= -(std::int64_t{1} << 60) && value < (std::int64_t{1} << 60);
    }
    static Node ofWideInteger(const std::int64_t* value) noexcept {
        return withAddress(Tag::wideInteger, value);
    }
    static Node ofDouble(const double* value) noexcept { return withAddress(Tag::number, value); }
    // `record`: a text's byte count and bytes, in the node's document (Document::copyText).
    static Node ofText(const char* record) noexcept { return withAddress(Tag::text, record); }
    // `block`: the count, then the elements (Document::allocateArray).
    static Node ofArray(const Node* block) noexcept { return withAddress(Tag::array, block); }
    static Node ofObject(const ObjectBody* body) noexcept { return withAddress(Tag::object, body); }

    Json::Kind kind() const noexcept;
    bool boolean() const noexcept { return payload() != 0; }
    std::int64_t integer() const noexcept;
    double number() const noexcept {
        double value;
        std::memcpy(&value, address<char>(), sizeof value);
        return value;
    }
    std::string_view textView() const noexcept {
        const char* record = address<char>();
        return {record + sizeof(std::uint32_t), textSize(record)};
    }
    // A text's bytes, an array's elements or an object's members; 0 for the other kinds.
    std::uint32_t size() const noexcept;
    const Node* elements() const noexcept { return address<Node>() + 1; }
    const ObjectBody& object() const noexcept { return *address<ObjectBody>(); }

    static std::uint32_t textSize(const char* record) noexcept {
        std::uint32_t size;
        std::memcpy(&size, record, sizeof size);
        return size;
    }

private:
    enum class Tag : std::uint64_t {
        null,
        boolean,
        smallInteger,
        wideInteger,
        number,
        text,
        array,
        object
    };
    static constexpr int kTagShift = 61;
    static constexpr std::uint64_t kPayloadMask = (std::uint64_t{1} << kTagShift) - 1;

    constexpr Node(Tag tag, std::uint64_t payload) noexcept
        : word_((static_cast<std::uint64_t>(tag) << kTagShift) | payload) {}
    static Node withAddress(Tag tag, const void* address) noexcept {
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
        assert((bits & ~kPayloadMask) == 0);
        return Node(tag, bits);
    }

    Tag tag() const noexcept { return static_cast<Tag>(word_ >> kTagShift); }
    std::uint64_t payload() const noexcept { return word_ & kPayloadMask; }
    template <class T>
    const T* address() const noexcept {
        return reinterpret_cast<const T*>(static_cast<std::uintptr_t>(payload()));
    }

    std::uint64_t word_ = 0;
};
static_assert(sizeof(Node) == 8 && sizeof(void*) == 8);

struct Member {
    const char* key = nullptr;  // a text record, as a text node has
    Node value;

    std::string_view keyView() const noexcept {
        return {key + sizeof(std::uint32_t), Node::textSize(key)};
    }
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
    std::uint32_t size;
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
    // An array's block with room for `count` elements after its count; the caller writes the
    // elements. An empty array takes no room.
    Node* allocateArray(std::uint32_t count);
    Node wideInteger(std::int64_t value);
    Node number(double value);
    // A text record (the byte count, then the bytes) holding `text`. Records are packed into
    // chunks that end at least kTextReadAhead bytes after their last text, so that many bytes can
    // be read from the start of any text's bytes (a value copies short texts out whole).
    const char* copyText(std::string_view text);
    static constexpr std::size_t kTextReadAhead = 16;

    Node root = Node::null();

private:
    static constexpr std::size_t kSmallestBlock = 256;
    static constexpr std::size_t kFirstTextChunk = 256;

    ~Document() = default;
    void startTextChunk(std::size_t recordSize);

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
    // A member whose key is in the document already.
    void addCopied(const Member& member);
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
