#pragma once

#include <fstream>

#include "platform/net/network_routes.h"
#include "tests/support/temp_folder.h"

namespace kxtest {

// Routing tables of a test's choosing in place of the machine's, while it lives: a network
// beyond the machine, only the loopback interface, or tables that cannot be read.
class FixedRoutes {
public:
    enum class Network { reachable, loopbackOnly, unreadable };

    explicit FixedRoutes(Network network) {
        const platform::RouteTables tables{folder_ / "route", folder_ / "ipv6_route"};
        if (network != Network::unreadable) {
            std::ofstream ipv4(tables.ipv4);
            ipv4 << "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIR"
                    "TT\n";
            if (network == Network::reachable) {
                ipv4 << "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
            }
            ipv4 << "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n";
            std::ofstream(tables.ipv6) << "00000000000000000000000000000001 80 "
                                          "00000000000000000000000000000000 00 "
                                          "00000000000000000000000000000000 00000000 00000002 "
                                          "00000000 80200001       lo\n";
        }
        platform::overrideRouteTables(tables);
    }
    ~FixedRoutes() { platform::overrideRouteTables(std::nullopt); }
    FixedRoutes(const FixedRoutes&) = delete;
    FixedRoutes& operator=(const FixedRoutes&) = delete;

private:
    TempFolder folder_;
};

}  // namespace kxtest
