/*
 * Returns a copy of the entry found for an English text, or of that text itself.
 */
#include "platform/foundation/localized.h"

namespace platform {

StringTable::StringTable(Entries entries) : entries_(std::move(entries)) {}

std::string StringTable::lookup(std::string_view english) const {
    // The map's std::less<> lets find take the view without building a string.
    auto entry = entries_.find(english);
    return std::string(entry != entries_.end() ? std::string_view(entry->second) : english);
}

const StringTable& StringTable::main() {
    static const StringTable table;
    return table;
}

std::string localized(std::string_view english) {
    return StringTable::main().lookup(english);
}

}  // namespace platform
