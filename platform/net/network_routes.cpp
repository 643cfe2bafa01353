/*
 * Decides from the text of the kernel's routing tables whether a route leads off the machine.
 * hasNetworkRoute() reads both files whole and passes each to the check for its address family;
 * both checks use anyLine() to split lines into fields and stop at the first route that counts. No
 * result is kept, so each call reads the files again. An override changes only what routeTables()
 * answers, not a call that is given its own paths.
 */
#include "platform/net/network_routes.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/guarded.h"

namespace platform {
namespace {

constexpr unsigned kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned kRouteReject = 0x0200;  // RTF_REJECT
constexpr std::string_view kLoopbackInterface = "lo";

std::vector<std::string> fieldsOf(const std::string& line) {
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

std::optional<unsigned> hexNumber(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The whole text must be hex digits without a "0x": "0003" gives 3, while "3x", an empty text
    // or a number too large for unsigned gives nullopt.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Calls `counts` with the fields of each line; true as soon as one counts.
template <typename Counts>
bool anyLine(std::string_view table, bool skipHeader, Counts counts) {
    std::istringstream lines{std::string(table)};
    std::string line;
    // The IPv4 table opens with column names; the IPv6 table has none, so skipping there would
    // lose a route.
    if (skipHeader) std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (counts(fieldsOf(line))) return true;
    }
    return false;
}

std::optional<std::string> contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// fe80::/10 reaches only the link, ff00::/8 is multicast; the address is written as 32 hex digits.
bool isLinkLocalOrMulticast(std::string_view destination) {
    if (destination.starts_with("ff")) return true;
    // The prefix fixes ten bits: "fe" is eight of them, and the top two bits of the third digit
    // must be 10, which leaves 8, 9, a and b. So "fe80" and "febf" match and "fec0" does not.
    return destination.size() > 2 && destination.starts_with("fe") &&
           std::string_view("89ab").find(destination[2]) != std::string_view::npos;
}

Guarded<std::optional<RouteTables>>& overridden() {
    static auto* const tables = new Guarded<std::optional<RouteTables>>();
    return *tables;
}

}  // namespace

RouteTables RouteTables::ofThisMachine() {
    return {"/proc/net/route", "/proc/net/ipv6_route"};
}

bool ipv4TableHasRoute(std::string_view table) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
    return anyLine(table, true, [](const std::vector<std::string>& fields) {
        // The size is tested first, so a short or blank line is passed over before its fields are
        // read.
        if (fields.size() < 4 || fields[0] == kLoopbackInterface) return false;
        const auto flags = hexNumber(fields[3]);
        return flags && (*flags & kRouteUp) != 0;
    });
}

bool ipv6TableHasRoute(std::string_view table) {
    // Destination PrefixLength Source PrefixLength NextHop Metric RefCnt Use Flags Iface
    return anyLine(table, false, [](const std::vector<std::string>& fields) {
        if (fields.size() < 10 || fields[9] == kLoopbackInterface) return false;
        if (isLinkLocalOrMulticast(fields[0])) return false;
        const auto flags = hexNumber(fields[8]);
        // Flags of "00000201" have the up bit but also the reject bit, so that route does not
        // count.
        return flags && (*flags & kRouteUp) != 0 && (*flags & kRouteReject) == 0;
    });
}

std::optional<bool> hasNetworkRoute(const RouteTables& tables) {
    const auto ipv4 = contentsOf(tables.ipv4);
    const auto ipv6 = contentsOf(tables.ipv6);
    // One unreadable table is treated as holding no route; a file that opens but is empty gives
    // false, not nullopt.
    if (!ipv4 && !ipv6) return std::nullopt;
    return (ipv4 && ipv4TableHasRoute(*ipv4)) || (ipv6 && ipv6TableHasRoute(*ipv6));
}

RouteTables routeTables() {
    return overridden().get().value_or(RouteTables::ofThisMachine());
}

void overrideRouteTables(std::optional<RouteTables> tables) {
    overridden().set(std::move(tables));
}

}  // namespace platform
