#include "platform/foundation/json_document.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <limits>
#include <span>
#include <stdexcept>

#include "platform/foundation/text_hash.h"

namespace platform::json_detail {
namespace {

// Objects up to this many members are searched member by member; larger ones get a hash index.
constexpr std::size_t kLinearSearchLimit = 8;

// Keys come from the parsed text, so from outside: the hash is keyed for this process.
struct KeyHash {
    explicit KeyHash(std::string_view key) noexcept : value(textHash(key)) {}
    std::uint32_t tag() const noexcept { return static_cast<std::uint32_t>(value >> 32); }
    std::uint64_t value;
};

// The index slot holding `key`, or the empty slot where it belongs (the index always has room).
std::size_t probe(const IndexSlot* index, std::uint32_t mask, const Member* members,
                  std::string_view key, KeyHash hash) noexcept {
    std::size_t slot = hash.value & mask;
    for (; index[slot].position != 0; slot = (slot + 1) & mask) {
        if (index[slot].tag == hash.tag() && members[index[slot].position - 1].key == key) break;
    }
    return slot;
}

}  // namespace

void Document::startTextChunk(std::size_t textSize) {
    // Chunks grow with the document, so small documents stay small.
    constexpr std::size_t kLargestChunk = 64 * 1024;
    const std::size_t size = std::max(nextTextChunk_, textSize + kTextReadAhead);
    nextTextChunk_ = std::min(nextTextChunk_ * 2, kLargestChunk);
    textCursor_ = allocate<char>(size);
    std::memset(textCursor_, 0, size);  // what is read ahead of the last text is defined
    textRoom_ = size;
}

std::uint32_t checkedSize(std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("JSON value larger than 4 GiB");
    }
    return static_cast<std::uint32_t>(size);
}

const Node* findMember(const Node& object, std::string_view key) noexcept {
    const ObjectBody& body = *object.object;
    if (body.index) {
        const std::uint32_t position =
            body.index[probe(body.index, body.indexMask, body.members, key, KeyHash(key))].position;
        return position == 0 ? nullptr : &body.members[position - 1].value;
    }
    for (const Member& member : std::span(body.members, object.size)) {
        if (member.key == key) return &member.value;
    }
    return nullptr;
}

ObjectWriter::ObjectWriter(Document& document, std::size_t capacity)
    : document_(document),
      members_(document.allocate<Member>(capacity)),
      capacity_(checkedSize(capacity)) {}

void ObjectWriter::add(std::string_view key, Node value) {
    assert(count_ < capacity_);
    new (members_ + count_) Member{document_.copyText(key), value};
    ++count_;
}

Node ObjectWriter::finish() {
    IndexSlot* index = nullptr;
    std::uint32_t mask = 0;
    if (count_ > kLinearSearchLimit) {
        // At most half full, so probe sequences stay short.
        const std::size_t slots = std::bit_ceil(std::size_t{count_} * 2);
        index = document_.allocate<IndexSlot>(slots);
        std::fill_n(index, slots, IndexSlot{0, 0});
        mask = checkedSize(slots - 1);
    }

    // Moves each first appearance of a key down to members_[distinct] and hands the value of a
    // repeated key to its first appearance.
    std::uint32_t distinct = 0;
    for (std::uint32_t i = 0; i < count_; ++i) {
        const Member& member = members_[i];
        Member* first = nullptr;
        if (index) {
            const KeyHash hash(member.key);
            IndexSlot& slot = index[probe(index, mask, members_, member.key, hash)];
            if (slot.position != 0) {
                first = &members_[slot.position - 1];
            } else {
                slot = IndexSlot{distinct + 1, hash.tag()};
            }
        } else {
            const auto found = std::find_if(members_, members_ + distinct,
                                            [&](const Member& m) { return m.key == member.key; });
            if (found != members_ + distinct) first = found;
        }
        if (first) {
            first->value = member.value;
        } else {
            members_[distinct++] = member;
        }
    }

    auto* body = document_.allocate<ObjectBody>(1);
    new (body) ObjectBody{members_, index, mask};
    return Node::ofObject(body, distinct);
}

Node copyNode(Document& into, const Node& node) {
    switch (node.kind) {
        case Json::Kind::Text:
            return Node::ofText(into.copyText(node.textView()));
        case Json::Kind::Array: {
            Node* elements = into.allocate<Node>(node.size);
            for (std::uint32_t i = 0; i < node.size; ++i) {
                new (elements + i) Node(copyNode(into, node.elements[i]));
            }
            return Node::ofArray(elements, node.size);
        }
        case Json::Kind::Object: {
            ObjectWriter writer(into, node.size);
            for (const Member& member : std::span(node.object->members, node.size)) {
                writer.add(member.key, copyNode(into, member.value));
            }
            return writer.finish();
        }
        default:
            return node;  // scalars hold no pointers
    }
}

}  // namespace platform::json_detail
