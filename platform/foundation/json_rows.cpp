/*
 * Builds the compact rows of a JsonRows, either from a parsed Json object or straight from text,
 * both through JsonRows::Writer. For text, RowsReader walks the document once with simdjson's
 * on-demand parser, hands the wanted member's rows to the writer and only checks the rest. The
 * writer puts the rows one after the other into a single buffer and finds repeated keys through a
 * hash table of row positions. Each row needs beginRow, then its values, then endRow. Faults in
 * the text travel up as simdjson error codes, while sizes beyond 32 bits throw.
 */
#include "platform/foundation/json_rows.h"

#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

#include "platform/foundation/json_ondemand.h"
#include "platform/foundation/text_hash.h"

namespace platform {
namespace {

namespace ondemand = simdjson::ondemand;

// What each row's bytes start with, before its key and its packed values.
struct RowHeader {
    std::uint32_t keySize;
    std::uint32_t valuesSize;
    // The values packed, which can be fewer than the array had: with 2 kept of 5, this is 2 while
    // the entry's length is 5.
    std::uint32_t valuesCount;
};

// Offsets and sizes are stored in 32 bits; a larger one throws here instead of being cut short.
std::uint32_t checked(std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("JSON rows larger than 4 GiB");
    }
    return static_cast<std::uint32_t>(size);
}

// Rows follow one another without padding, so a header may start at any address and is copied out
// rather than read in place.
RowHeader headerAt(const JsonRowBytes& bytes, std::size_t offset) {
    RowHeader header;
    std::memcpy(&header, bytes.data() + offset, sizeof header);
    return header;
}

// Reads the key's size from the header, so the header must be written first. The view points into
// the buffer and is invalid once that grows.
std::string_view keyAt(const JsonRowBytes& bytes, std::size_t offset) {
    return {reinterpret_cast<const char*>(bytes.data()) + offset + sizeof(RowHeader),
            headerAt(bytes, offset).keySize};
}

}  // namespace

// Appends rows to a JsonRows, and settles repeated keys: a later row for a key takes the place
// of the earlier one. The keys are looked up by their keyed hash, so a sender cannot choose keys
// that crowd the lookup.
class JsonRows::Writer {
public:
    explicit Writer(JsonRows& rows) : rows_(rows) {}

    // An object starts (again, when the text names the member more than once): the rows of an
    // earlier one are dropped.
    // `expectedBytes`: about what the rows take, which is about what their text takes.
    void startObject(std::size_t expectedBytes) {
        noObject();
        rows_.isObject_ = true;
        // An eighth more than expected: 8000 bytes reserve 9000. The figure is only a hint, since
        // the buffer still grows when rows need more.
        rows_.bytes_.reserve(expectedBytes + expectedBytes / 8);
    }
    void noObject() {
        // slots_ holds positions in the dropped rows, so the two are cleared together.
        rows_ = JsonRows();
        slots_.clear();
    }

    // The next member, whose values follow through values() and which endRow closes.
    JsonRowWriter& beginRow(std::string_view key) {
        // Kept as an offset, not a pointer, because the buffer may move while the values are
        // written.
        rowStart_ = rows_.bytes_.size();
        keySize_ = checked(key.size());
        // The header's bytes are only set aside here; endRow fills them in once the sizes are
        // known.
        std::uint8_t* at = rows_.bytes_.append(sizeof(RowHeader) + key.size());
        json_row_detail::copyBytes(at + sizeof(RowHeader), key.data(), key.size());
        // A new writer for each row starts its count at 0. The reference returned holds until
        // endRow.
        values_.emplace(rows_.bytes_);
        return *values_;
    }

    void endRow(bool isArray, std::size_t length) {
        // Everything after the key belongs to the values. A row starting at 100 with the key
        // "4ca7b5" has its values at 100 + 12 + 6 = 118; if the buffer ends at 130, they take 12
        // bytes.
        const std::size_t valuesStart = rowStart_ + sizeof(RowHeader) + keySize_;
        const RowHeader header{keySize_, checked(rows_.bytes_.size() - valuesStart),
                               checked(values_->count())};
        std::memcpy(rows_.bytes_.data() + rowStart_, &header, sizeof header);
        values_.reset();
        // A length equal to kNotAnArray would later read as "not an array", so it is refused along
        // with the larger ones.
        if (isArray && length >= kNotAnArray) throw std::length_error("JSON array too long");
        // Comes after the header is written, since keyAt depends on it.
        place(keyAt(rows_.bytes_, rowStart_), checked(rowStart_),
              isArray ? static_cast<std::uint32_t>(length) : kNotAnArray);
    }

private:
    // Looks the key up by linear probing and either adds an entry or points the existing one at
    // the new row.
    void place(std::string_view key, std::uint32_t offset, std::uint32_t length) {
        const std::uint64_t hash = textHash(key);
        // At least half the slots stay free, so a probe is sure to reach an empty one. With 64
        // slots, the 33rd row gives 33 * 2 = 66 and doubles the table. The first row also grows it
        // from nothing, before the mask is taken.
        if ((rows_.rows_.size() + 1) * 2 > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t held = slots_[slot];
            if (held == 0) {
                rows_.rows_.push_back({hash, offset, length});
                // The size after the push is the new row's position plus one, which keeps 0 for
                // free slots.
                slots_[slot] = checked(rows_.rows_.size());
                return;
            }
            Entry& entry = rows_.rows_[held - 1];
            // The hash is compared first as the cheaper test; the key itself decides, since
            // different keys can share a hash. The replaced row's bytes stay in the buffer, but no
            // entry refers to them any more.
            if (entry.keyHash == hash && keyAt(rows_.bytes_, entry.offset) == key) {
                // The last value wins, in the first one's place.
                entry.offset = offset;
                entry.length = length;
                return;
            }
        }
    }

    void grow() {
        // Starting at 64 and doubling keeps the size a power of two, which the masks rely on.
        slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
        const std::size_t mask = slots_.size() - 1;
        // The entries already have distinct keys, so their stored hashes are enough to place them
        // again without comparing keys.
        for (std::uint32_t i = 0; i < rows_.rows_.size(); ++i) {
            std::size_t slot = rows_.rows_[i].keyHash & mask;
            while (slots_[slot] != 0)
                slot = (slot + 1) & mask;
            slots_[slot] = i + 1;
        }
    }

    JsonRows& rows_;
    std::vector<std::uint32_t> slots_;  // a row's position + 1; 0 marks a free slot
    // Optional because a JsonRowWriter holds a reference and cannot be assigned anew; emplace
    // replaces it for each row.
    std::optional<JsonRowWriter> values_;
    std::size_t rowStart_ = 0;
    std::uint32_t keySize_ = 0;
};

JsonRows::JsonRows(const Json& object, std::size_t kept) {
    if (!object.isObject()) return;
    // A rough guess for the first reservation only: 10 members ask for 960 bytes, and 1080 are
    // reserved.
    constexpr std::size_t kBytesPerRow = 96;
    Writer writer(*this);
    writer.startObject(object.size() * kBytesPerRow);
    for (const auto& [key, value] : object.members()) {
        JsonRowWriter& values = writer.beginRow(key);
        if (!value.isArray()) {
            writer.endRow(false, 0);
            continue;
        }
        for (std::size_t i = 0; i < std::min(kept, value.size()); ++i)
            values.add(value[i]);
        // Passes the array's full size, not the number of values kept.
        writer.endRow(true, value.size());
    }
}

// An index past the end throws std::out_of_range. The key and values returned are views into
// bytes_ and must not outlive it.
JsonRows::Row JsonRows::operator[](std::size_t index) const {
    const Entry& entry = rows_.at(index);
    const RowHeader header = headerAt(bytes_, entry.offset);
    const std::uint8_t* key = bytes_.data() + entry.offset + sizeof(RowHeader);
    const bool isArray = entry.length != kNotAnArray;
    return {{reinterpret_cast<const char*>(key), header.keySize},
            entry.keyHash,
            isArray,
            isArray ? entry.length : 0,
            {key + header.keySize, header.valuesSize, header.valuesCount}};
}

namespace {

// Calls visit(key, value) for each member of `object`, in the text's order, until the iteration
// or visit meets a fault.
template <class Visit>
simdjson::error_code forEachMember(ondemand::object& object, Visit visit) {
    for (auto member : object) {
        if (const auto error = member.error()) return error;
        ondemand::field& field = member.value_unsafe();
        std::string_view key;
        // The key comes with its escapes resolved, so a name spelt with escapes matches the same
        // name spelt plainly. A malformed key ends the iteration even where visit ignores the key.
        if (const auto error = field.unescaped_key().get(key)) return error;
        if (const auto error = visit(key, field.value())) return error;
    }
    return simdjson::SUCCESS;
}

// Reads the whole text, every value of it checked, and keeps the rows of the root's member.
class RowsReader {
public:
    RowsReader(JsonRows& rows, std::string_view member, std::size_t kept, std::size_t maxDepth,
               std::size_t textBytes)
        : writer_(rows), member_(member), kept_(kept), maxDepth_(maxDepth), textBytes_(textBytes) {}

    simdjson::error_code read(ondemand::document& source) {
        bool scalar = false;
        if (const auto error = source.is_scalar().get(scalar)) return error;
        if (scalar) {
            // simdjson reads a document that is one scalar through the document itself.
            ondemand::json_type type;
            if (const auto error = source.type().get(type)) return error;
            Ignored ignored;
            return json_detail::readScalar(source, type, ignored);
        }
        ondemand::value root;
        if (const auto error = source.get_value().get(root)) return error;
        ondemand::json_type type;
        if (const auto error = root.type().get(type)) return error;
        // The writer is not touched on this path, so the result stays without an object.
        if (type != ondemand::json_type::object) return check(root, 0);

        // The root object is depth 1, its members' containers depth 2, and so on.
        if (exceedsDepth(1)) return tooDeepError();
        ondemand::object object;
        if (const auto error = root.get_object().get(object)) return error;
        return forEachMember(object, [&](std::string_view key, ondemand::value& value) {
            if (key != member_) return check(value, 1);
            if (const auto error = value.type().get(type)) return error;
            // Starts the rows afresh, so an earlier appearance of the member leaves nothing
            // behind.
            if (type == ondemand::json_type::object) return readRows(value);
            // A later appearance that is no object also replaces an earlier one: {"planes": {...},
            // "planes": null} ends with no object.
            writer_.noObject();
            return check(value, 1);
        });
    }

    bool tooDeep() const noexcept { return tooDeep_; }

private:
    // Checks scalars and drops them.
    struct Ignored {
        // Offers the same calls as IntoRow, so a dropped scalar goes through the same readScalar
        // as a kept one.
        void null() {}
        void boolean(bool) {}
        void integer(std::int64_t) {}
        void number(double) {}
        void text(std::string_view) {}
    };
    // Puts scalars into a row.
    struct IntoRow {
        JsonRowWriter& values;
        void null() { values.addNull(); }
        void boolean(bool value) { values.addBool(value); }
        void integer(std::int64_t value) { values.addInteger(value); }
        void number(double value) { values.addDouble(value); }
        void text(std::string_view text) { values.addText(text); }
    };

    // The member's object, at depth 2 (inside the root): one row per member.
    simdjson::error_code readRows(ondemand::value value) {
        if (exceedsDepth(2)) return tooDeepError();
        ondemand::object object;
        if (const auto error = value.get_object().get(object)) return error;
        // The size of the whole text stands in for that of the member's object, which is not known
        // yet.
        writer_.startObject(textBytes_);
        return forEachMember(object, [&](std::string_view key, ondemand::value& row) {
            // The row is opened before its value is read. A fault before endRow leaves bytes that
            // no entry refers to, and parseJsonRowsTaking then drops all the rows.
            JsonRowWriter& values = writer_.beginRow(key);
            ondemand::json_type type;
            if (const auto error = row.type().get(type)) return error;
            if (type != ondemand::json_type::array) {
                // Two containers surround the value here: the root and the member's object.
                if (const auto error = check(row, 2)) return error;
                writer_.endRow(false, 0);
                return simdjson::SUCCESS;
            }
            std::size_t length = 0;
            if (const auto error = readRow(row, values, length)) return error;
            writer_.endRow(true, length);
            return simdjson::SUCCESS;
        });
    }

    // A row, at depth 3: its first values kept, every value checked.
    simdjson::error_code readRow(ondemand::value value, JsonRowWriter& values,
                                 std::size_t& length) {
        if (exceedsDepth(3)) return tooDeepError();
        ondemand::array array;
        if (const auto error = value.get_array().get(array)) return error;
        IntoRow into{values};
        for (auto element : array) {
            if (const auto error = element.error()) return error;
            ondemand::value child = element.value_unsafe();
            // length counts every element while only the first kept_ are packed: with kept_ at 2
            // and five elements, the first two are kept and length ends at 5.
            const bool kept = length++ < kept_;
            ondemand::json_type type;
            if (const auto error = child.type().get(type)) return error;
            if (type == ondemand::json_type::array || type == ondemand::json_type::object) {
                // Only the container's kind is packed; its contents are still read and checked
                // below.
                if (kept && type == ondemand::json_type::array) values.addArray();
                if (kept && type == ondemand::json_type::object) values.addObject();
                if (const auto error = check(child, 3)) return error;
            } else if (kept) {
                if (const auto error = json_detail::readScalar(child, type, into)) return error;
            } else {
                Ignored ignored;
                if (const auto error = json_detail::readScalar(child, type, ignored)) return error;
            }
        }
        return simdjson::SUCCESS;
    }

    // Reads and checks a value and everything in it; `depth` counts the containers around it.
    simdjson::error_code check(ondemand::value value, std::size_t depth) {
        ondemand::json_type type;
        if (const auto error = value.type().get(type)) return error;
        switch (type) {
            case ondemand::json_type::array: {
                // A container counts itself, a scalar does not: with a limit of 2, [[1]] passes,
                // while the innermost array of [[[1]]] would be depth 3 and is refused. This also
                // bounds the recursion.
                if (exceedsDepth(depth + 1)) return tooDeepError();
                ondemand::array array;
                if (const auto error = value.get_array().get(array)) return error;
                for (auto element : array) {
                    if (const auto error = element.error()) return error;
                    ondemand::value child = element.value_unsafe();
                    if (const auto error = check(child, depth + 1)) return error;
                }
                return simdjson::SUCCESS;
            }
            case ondemand::json_type::object: {
                if (exceedsDepth(depth + 1)) return tooDeepError();
                ondemand::object object;
                if (const auto error = value.get_object().get(object)) return error;
                return forEachMember(object, [&](std::string_view, ondemand::value& member) {
                    return check(member, depth + 1);
                });
            }
            default: {
                Ignored ignored;
                return json_detail::readScalar(value, type, ignored);
            }
        }
    }

    bool exceedsDepth(std::size_t depth) const noexcept { return depth > maxDepth_; }
    // The flag records that the reader's own limit was hit; the error code makes every caller up
    // the chain return at once.
    simdjson::error_code tooDeepError() {
        tooDeep_ = true;
        return simdjson::DEPTH_ERROR;
    }

    JsonRows::Writer writer_;
    const std::string_view member_;
    const std::size_t kept_;
    const std::size_t maxDepth_;
    // Serves only as the size hint for startObject.
    const std::size_t textBytes_;
    bool tooDeep_ = false;
};

}  // namespace

JsonRowsResult parseJsonRowsTaking(std::string&& text, std::string_view member, std::size_t kept,
                                   const JsonLimits& limits) {
    // The caller's string is given up even when the text is then refused for its size.
    std::string taken = std::move(text);  // freed when the parse has read it
    if (auto refused = json_detail::tooLargeError(taken.size(), limits)) {
        return {JsonRows(), std::move(*refused)};
    }
    // Taken before the move below, after which the string's size no longer tells the text's.
    const std::size_t textBytes = taken.size();
    return json_detail::parseTaking(std::move(taken), [&](simdjson::padded_string_view padded) {
        JsonRowsResult result;
        const std::size_t maxDepth = json_detail::maxDepthFor(limits);
        RowsReader reader(result.rows, member, kept, maxDepth, textBytes);
        result.error = json_detail::readDocument(padded, maxDepth, reader);
        // Rows read before the fault are dropped, so a caller does not see a partial result.
        if (!result.ok()) result.rows = JsonRows();
        return result;
    });
}

}  // namespace platform
