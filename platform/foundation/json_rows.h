#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/json_parse.h"
#include "platform/foundation/json_row.h"
#include "platform/foundation/json_value.h"

namespace platform {

// The members of one object of a JSON reply that lists records as arrays of values under their
// names ({"planes": {"4ca7b5": ["B738", ...], ...}}), held compactly: each member's key, the
// keyed hash of the key (textHash), whether its value is an array and of how many values, and
// the array's first values packed as a row. Values of any other kind keep no values. A key that
// appears more than once keeps its last value, in the place of its first appearance, as the
// JSON value type has it. Immutable once made; any thread may read it.
class JsonRows {
public:
    struct Row {
        std::string_view key;
        std::uint64_t keyHash;
        bool isArray;
        std::size_t length;  // an array's values, all of them; 0 for any other kind
        JsonRowView values;  // the first values kept
    };

    // No object.
    JsonRows() = default;
    JsonRows(JsonRows&&) noexcept = default;
    JsonRows& operator=(JsonRows&&) noexcept = default;
    // The members of `object`, each array's first `kept` values among them; no object for a
    // value of any other kind.
    JsonRows(const Json& object, std::size_t kept);

    // Whether there was an object at all (an empty one included).
    bool isObject() const noexcept { return isObject_; }
    // Members, in the order of their keys' first appearance.
    std::size_t size() const noexcept { return rows_.size(); }
    Row operator[](std::size_t index) const;

    // Writes rows, settling repeated keys as they come.
    class Writer;

private:
    static constexpr std::uint32_t kNotAnArray = UINT32_MAX;
    struct Entry {
        std::uint64_t keyHash;
        std::uint32_t offset;  // where the row starts in bytes_
        std::uint32_t length;  // the array's values, or kNotAnArray
    };

    JsonRowBytes bytes_;  // each row: the sizes of its key and values, its key and its values
    std::vector<Entry> rows_;
    bool isObject_ = false;
};

struct JsonRowsResult {
    JsonRows rows;      // no object when the parse failed
    std::string error;  // what was wrong with the text; empty on success
    bool ok() const noexcept { return error.empty(); }
};

// Reads a JSON text straight into the rows of the object under `member` of its root object,
// with the first `kept` values of each row, without building the document: for replies that
// list thousands of records, at a fraction of the time and memory of the whole document. The
// rest of the text is read and checked all the same, so a text is refused exactly when
// parseJson refuses it, with the same error texts; the limits are parseJson's. A repeated
// `member` counts by its last appearance. A root that is not an object, or has no such member,
// or a member that is not an object, gives no object. The text is read where it lies when its
// string has room after it, and is freed once read.
JsonRowsResult parseJsonRowsTaking(std::string&& text, std::string_view member, std::size_t kept,
                                   const JsonLimits& limits = {});

}  // namespace platform
