#include "platform/foundation/json_ondemand.h"

#include <algorithm>

namespace platform::json_detail {
namespace {

// simdjson addresses its input with 32-bit offsets.
constexpr std::size_t kParserSizeCeiling = simdjson::SIMDJSON_MAXSIZE_BYTES;
// A thread keeps its parser, and the parser's buffers (up to six bytes for each byte of the
// text), for small texts such as a clock reply or a flight track. A larger text, a reply listing
// every aircraft among them, gets a parser of its own whose buffers go when the parse ends, so
// that no thread holds buffers the size of the largest reply it ever read.
constexpr std::size_t kKeptParserBytes = 256 * 1024;

// The on-demand parser counts the root as depth 1 and opens a container only below its own
// limit, so it is made to reach one level deeper than the deepest nesting taken.
constexpr std::size_t kParserMaxDepth = kParserDepthCeiling + 1;

ondemand::parser& threadParser() {
    thread_local ondemand::parser parser;
    return parser;
}

}  // namespace

std::optional<std::string> tooLargeError(std::size_t size, const JsonLimits& limits) {
    const std::size_t maxBytes = std::min(limits.maxBytes, kParserSizeCeiling);
    if (size <= maxBytes) return std::nullopt;
    return "JSON body larger than " + std::to_string(maxBytes) + " bytes";
}

std::string depthError(std::size_t maxDepth) {
    return "JSON nesting deeper than " + std::to_string(maxDepth);
}

ondemand::parser* parserFor(std::size_t length, std::optional<ondemand::parser>& own) {
    ondemand::parser& parser = length <= kKeptParserBytes ? threadParser() : own.emplace();
    if (parser.capacity() < length || parser.max_depth() != kParserMaxDepth) {
        if (parser.allocate(std::max(length, parser.capacity()), kParserMaxDepth)) return nullptr;
    }
    return &parser;
}

}  // namespace platform::json_detail
