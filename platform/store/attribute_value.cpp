/*
 * Checks attribute values against their declared type and puts any two of them in order.
 * compareValues() settles empty values first, then differing types, and only then compares
 * contents, so each step can rely on the ones before it.
 */
#include "platform/store/attribute_value.h"

#include <compare>

namespace platform {
namespace {

int sign(std::partial_ordering order) {
    if (order == std::partial_ordering::less) return -1;
    if (order == std::partial_ordering::greater) return 1;
    return 0;  // equal, or unordered (NaN), which sorts as equal and keeps the order fetched
}

}  // namespace

bool fitsType(const AttributeValue& value, AttributeType type) {
    // An empty value fits every type.
    if (std::holds_alternative<std::monostate>(value)) return true;
    switch (type) {
        case AttributeType::text:
            return std::holds_alternative<std::string>(value);
        case AttributeType::real:
            return std::holds_alternative<double>(value);
        case AttributeType::integer:
            return std::holds_alternative<std::int64_t>(value);
        case AttributeType::boolean:
            return std::holds_alternative<bool>(value);
        case AttributeType::date:
            return std::holds_alternative<Date>(value);
    }
    return false;
}

int compareValues(const AttributeValue& a, const AttributeValue& b) {
    const bool aEmpty = std::holds_alternative<std::monostate>(a);
    const bool bEmpty = std::holds_alternative<std::monostate>(b);
    // Empty sorts before filled: 0 - 1 gives -1 when only `a` is empty, and two empties give 0.
    if (aEmpty || bEmpty) return (aEmpty ? 0 : 1) - (bEmpty ? 0 : 1);
    // Must come before the visit, where std::get would throw if `b` held another type than `a`.
    if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
    return std::visit(
        [&b](const auto& left) -> int {
            using T = std::decay_t<decltype(left)>;
            // Not reached at run time, but the visitor has to compile for every alternative.
            if constexpr (std::is_same_v<T, std::monostate>) {
                return 0;
            } else {
                return sign(std::partial_ordering(left <=> std::get<T>(b)));
            }
        },
        a);
}

}  // namespace platform
