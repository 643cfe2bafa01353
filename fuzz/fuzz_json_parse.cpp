// Parses arbitrary bytes as JSON, reads whatever comes back with every reader, and checks that
// the text written for a parsed value parses back to an equal value.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/foundation/json_parse.h"

namespace {

using platform::Json;

// Reads every part of the value with every reader. Most results only need to come out safely;
// a member must also be found again by its key, and reading past an array's end gives null.
void readEverything(const Json& value) {
    (void)value.kind();
    (void)value.doubleValue();
    (void)value.intValue();
    (void)value.longLongValue();
    (void)value.stringValue();
    (void)value.text();
    (void)value.length();
    if (value.isArray()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            readEverything(value[i]);
        }
        if (!value[value.size()].isNull()) std::abort();
    }
    for (const auto& [key, member] : value.members()) {
        if (!value.contains(key) || value[key] != member) {
            std::fprintf(stderr, "member %.*s not found by its key\n", static_cast<int>(key.size()),
                         key.data());
            std::abort();
        }
        readEverything(member);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const platform::JsonParseResult result = platform::parseJson(bytes);
    if (!result.ok()) return 0;
    readEverything(result.value);

    const std::string written = result.value.toJsonText();
    const platform::JsonParseResult again = platform::parseJson(written);
    if (!again.ok() || again.value != result.value) {
        std::fprintf(stderr, "written text does not read back: %s (%s)\n", written.c_str(),
                     again.error.c_str());
        std::abort();
    }
    return 0;
}
