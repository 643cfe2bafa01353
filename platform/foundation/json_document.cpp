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

// What every empty array and every empty object of every document points to.
constexpr Node kEmptyArrayBlock[1] = {Node::ofSmallInteger(0)};
constexpr ObjectBody kEmptyObjectBody{nullptr, nullptr, 0, 0};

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
        if (index[slot].tag == hash.tag() && members[index[slot].position - 1].keyView() == key)
            break;
    }
    return slot;
}

}  // namespace

Json::Kind Node::kind() const noexcept {
    switch (tag()) {
        case Tag::null:
            return Json::Kind::Null;
        case Tag::boolean:
            return Json::Kind::Bool;
        case Tag::smallInteger:
        case Tag::wideInteger:
            return Json::Kind::Integer;
        case Tag::number:
            return Json::Kind::Double;
        case Tag::text:
            return Json::Kind::Text;
        case Tag::array:
            return Json::Kind::Array;
        case Tag::object:
            return Json::Kind::Object;
    }
    return Json::Kind::Null;
}

std::int64_t Node::integer() const noexcept {
    if (tag() == Tag::wideInteger) {
        std::int64_t value;
        std::memcpy(&value, address<char>(), sizeof value);
        return value;
    }
    // The payload's top bit is the sign: shifted up to the word's top and back, it spreads.
    return static_cast<std::int64_t>(payload() << (64 - kTagShift)) >> (64 - kTagShift);
}

std::uint32_t Node::size() const noexcept {
    switch (tag()) {
        case Tag::text:
            return textSize(address<char>());
        case Tag::array:
            return static_cast<std::uint32_t>(address<Node>()->integer());
        case Tag::object:
            return object().size;
        default:
            return 0;
    }
}

Node* Document::allocateArray(std::uint32_t count) {
    // An empty array's block is never written to.
    if (count == 0) return const_cast<Node*>(kEmptyArrayBlock);
    Node* block = allocate<Node>(std::size_t{count} + 1);
    new (block) Node(Node::ofSmallInteger(count));
    return block;
}

Node Document::wideInteger(std::int64_t value) {
    auto* held = allocate<std::int64_t>(1);
    *held = value;
    return Node::ofWideInteger(held);
}

Node Document::number(double value) {
    auto* held = allocate<double>(1);
    *held = value;
    return Node::ofDouble(held);
}

const char* Document::copyText(std::string_view text) {
    const std::size_t recordSize = sizeof(std::uint32_t) + text.size();
    if (recordSize + kTextReadAhead > textRoom_) startTextChunk(recordSize);
    char* record = textCursor_;
    const std::uint32_t size = checkedSize(text.size());
    std::memcpy(record, &size, sizeof size);
    if (!text.empty()) std::memcpy(record + sizeof size, text.data(), text.size());
    textCursor_ += recordSize;
    textRoom_ -= recordSize;
    return record;
}

void Document::startTextChunk(std::size_t recordSize) {
    // Chunks grow with the document, so small documents stay small.
    constexpr std::size_t kLargestChunk = 64 * 1024;
    const std::size_t size = std::max(nextTextChunk_, recordSize + kTextReadAhead);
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
    const ObjectBody& body = object.object();
    if (body.index) {
        const std::uint32_t position =
            body.index[probe(body.index, body.indexMask, body.members, key, KeyHash(key))].position;
        return position == 0 ? nullptr : &body.members[position - 1].value;
    }
    for (const Member& member : std::span(body.members, body.size)) {
        if (member.keyView() == key) return &member.value;
    }
    return nullptr;
}

ObjectWriter::ObjectWriter(Document& document, std::size_t capacity)
    : document_(document),
      members_(capacity == 0 ? nullptr : document.allocate<Member>(capacity)),
      capacity_(checkedSize(capacity)) {}

void ObjectWriter::add(std::string_view key, Node value) {
    addCopied(Member{document_.copyText(key), value});
}

void ObjectWriter::addCopied(const Member& member) {
    assert(count_ < capacity_);
    new (members_ + count_) Member(member);
    ++count_;
}

Node ObjectWriter::finish() {
    if (count_ == 0) return Node::ofObject(&kEmptyObjectBody);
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
        const std::string_view key = member.keyView();
        Member* first = nullptr;
        if (index) {
            const KeyHash hash(key);
            IndexSlot& slot = index[probe(index, mask, members_, key, hash)];
            if (slot.position != 0) {
                first = &members_[slot.position - 1];
            } else {
                slot = IndexSlot{distinct + 1, hash.tag()};
            }
        } else {
            const auto found = std::find_if(members_, members_ + distinct,
                                            [&](const Member& m) { return m.keyView() == key; });
            if (found != members_ + distinct) first = found;
        }
        if (first) {
            first->value = member.value;
        } else {
            members_[distinct++] = member;
        }
    }

    auto* body = document_.allocate<ObjectBody>(1);
    new (body) ObjectBody{members_, index, mask, distinct};
    return Node::ofObject(body);
}

Node copyNode(Document& into, const Node& node) {
    switch (node.kind()) {
        case Json::Kind::Integer:
            return Node::isSmallInteger(node.integer()) ? node : into.wideInteger(node.integer());
        case Json::Kind::Double:
            return into.number(node.number());
        case Json::Kind::Text:
            return Node::ofText(into.copyText(node.textView()));
        case Json::Kind::Array: {
            const std::uint32_t count = node.size();
            Node* block = into.allocateArray(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                new (block + 1 + i) Node(copyNode(into, node.elements()[i]));
            }
            return Node::ofArray(block);
        }
        case Json::Kind::Object: {
            const ObjectBody& body = node.object();
            ObjectWriter writer(into, body.size);
            for (const Member& member : std::span(body.members, body.size)) {
                writer.add(member.keyView(), copyNode(into, member.value));
            }
            return writer.finish();
        }
        default:
            return node;  // null and bools hold no addresses
    }
}

}  // namespace platform::json_detail
