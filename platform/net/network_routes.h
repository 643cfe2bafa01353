#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The kernel's routing tables, as files in the format of /proc/net/route (IPv4) and
// /proc/net/ipv6_route (IPv6).
struct RouteTables {
    std::filesystem::path ipv4;
    std::filesystem::path ipv6;

    static RouteTables ofThisMachine();
};

// Whether the machine has a route to a network beyond itself: a route that is up, on an
// interface other than the loopback one "lo"; for IPv6 a rejecting, link-local or multicast
// route does not count. nullopt when neither table can be read. Any thread.
std::optional<bool> hasNetworkRoute(const RouteTables& tables);

// The same, for one table's text (a header line, then one route per line).
bool ipv4TableHasRoute(std::string_view table);
bool ipv6TableHasRoute(std::string_view table);

// The tables the program reads: the machine's, unless others are put in their place for the whole
// process (tests do, with tables of their own); nullopt returns to the machine's. Any thread.
RouteTables routeTables();
void overrideRouteTables(std::optional<RouteTables> tables);

}  // namespace platform
