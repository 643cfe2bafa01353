/*
 * Fills a format text in one left-to-right pass, appending to a separate result.
 */
#include "platform/foundation/format_text.h"

namespace platform {

std::string formatText(std::string_view format, std::initializer_list<std::string_view> values) {
    std::string text;
    auto next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // A "%" at the very end has no partner and is copied as it stands; "50%% %@%" with "off"
        // gives "50% off%".
        const bool directive = format[i] == '%' && i + 1 < format.size();
        if (directive && format[i + 1] == '%') {
            text += '%';
            ++i;
        } else if (directive && format[i + 1] == '@' && next != values.end()) {
            text += *next++;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

}  // namespace platform
