// Feeds arbitrary text through the reading of a URL handed to the program: its split into
// scheme, query and fragment, and the reading of a query. Beyond not crashing: the parts are
// the URL's own text in their places, and a query rebuilt from what was read reads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/launch_url.h"
#include "platform/foundation/url_encoding.h"

namespace {

// Whether `part` is a view into `text` starting just after `separator`.
bool followsSeparator(std::string_view text, std::string_view part, char separator) {
    const char* start = part.data();
    return start > text.data() && start <= text.data() + text.size() && start[-1] == separator &&
           start + part.size() <= text.data() + text.size();
}

void checkSplit(std::string_view text) {
    const auto parts = splitURL(text);
    if (!parts) return;
    if (parts->scheme.empty() || parts->scheme.data() != text.data() ||
        text[parts->scheme.size()] != ':') {
        std::abort();
    }
    if (parts->query && (!followsSeparator(text, *parts->query, '?') ||
                         parts->query->find('#') != std::string_view::npos)) {
        std::abort();
    }
    if (parts->fragment && !followsSeparator(text, *parts->fragment, '#')) std::abort();
}

void checkQuery(std::string_view text) {
    const QueryDictionary read = parseQueryString(text);
    std::string rebuilt;
    for (const auto& [key, value] : read) {
        rebuilt += platform::percentEncoded(key) + "=" + platform::percentEncoded(value) + "&";
    }
    if (parseQueryString(rebuilt) != read) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkSplit(text);
    checkQuery(text);
    static_cast<void>(integerReading(text));
    return 0;
}
