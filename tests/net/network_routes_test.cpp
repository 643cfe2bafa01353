/*
 * Checks how the system's route tables are read to tell whether the machine has a network route.
 * The first two tests give table text straight to the parsers, one row at a time; the third goes
 * through files, where a missing table matters too. The last one changes which files are read by
 * default, a setting that outlasts the test, so it has to be put back.
 */
#include "platform/net/network_routes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace platform {
namespace {

// Goes before the rows of each case because the parser skips the first line.
constexpr const char* kIpv4Header =
    "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";

// Builds one row of ten fields parted by spaces. Destination, flags (the ninth) and interface (the
// last) vary; the rest is fixed, so those three alone decide a case.
std::string ipv6Route(const std::string& destination, const std::string& flags,
                      const std::string& interface) {
    return destination +
           " 40 00000000000000000000000000000000 00 "
           "00000000000000000000000000000000 00000100 00000001 00000000 " +
           flags + " " + interface + "\n";
}

TEST(NetworkRoutesTest, AnIpv4RouteCountsWhenItIsUpOffTheLoopbackInterface) {
    struct Case {
        const char* name;
        std::string rows;
        bool routed;
    };
    // Flags are hexadecimal and their lowest bit means up: 0003 and 0001 have it, 0002 does not.
    const Case cases[] = {
        {"default route", "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", true},
        {"link route only", "wlan0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", true},
        {"route down", "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", false},
        {"loopback only", "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n", false},
        {"no routes", "", false},
        {"cut-off row", "eth0\t00000000\n", false},
        {"flags not hexadecimal", "eth0\t00000000\t010200C0\tzz\t0\t0\t0\t00000000\t0\t0\t0\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ipv4TableHasRoute(kIpv4Header + c.rows), c.routed);
    }
    // The header line is never read as a route, whatever it holds.
    EXPECT_FALSE(ipv4TableHasRoute("eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\n"));
}

TEST(NetworkRoutesTest, AnIpv6RouteCountsWhenItReachesBeyondTheLink) {
    struct Case {
        const char* name;
        std::string row;
        bool routed;
    };
    // Link-local is fe80::/10, so only the top ten bits count: feb0 masked with ffc0 gives fe80,
    // but fec0 stays fec0. In the rejecting row, 00200201 has the up bit and also 0x0200, which
    // marks a reject route.
    const Case cases[] = {
        {"default route", ipv6Route(std::string(32, '0'), "00000003", "eth0"), true},
        {"global prefix", ipv6Route("20010db8000000000000000000000000", "00000001", "eth0"), true},
        {"link-local fe80", ipv6Route("fe800000000000000000000000000000", "00000001", "eth0"),
         false},
        {"link-local feb0", ipv6Route("feb00000000000000000000000000000", "00000001", "eth0"),
         false},
        {"unique local fec0 is not link-local",
         ipv6Route("fec00000000000000000000000000000", "00000001", "eth0"), true},
        {"multicast", ipv6Route("ff000000000000000000000000000000", "00000001", "eth0"), false},
        {"rejecting", ipv6Route(std::string(32, '0'), "00200201", "eth0"), false},
        {"down", ipv6Route(std::string(32, '0'), "00000002", "eth0"), false},
        {"loopback", ipv6Route(std::string(32, '0'), "00000001", "lo"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ipv6TableHasRoute(c.row), c.routed);
    }
}

TEST(NetworkRoutesTest, EitherReadableTableAnswersAndNeitherGivesNoAnswer) {
    kxtest::TempFolder folder;
    const auto write = [&](const char* name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the file is complete when
        // its path is returned.
        std::ofstream(folder / name) << text;
        return folder / name;
    };
    const auto routedIpv4 = write(
        "v4", std::string(kIpv4Header) + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t0\t0\t0\t0\n");
    const auto bareIpv4 = write("v4bare", kIpv4Header);
    const auto routedIpv6 = write("v6", ipv6Route(std::string(32, '0'), "00000003", "eth0"));
    const auto missing = folder / "missing";

    EXPECT_EQ(hasNetworkRoute({routedIpv4, missing}), true);
    EXPECT_EQ(hasNetworkRoute({missing, routedIpv6}), true);
    // One readable table without routes is enough for a firm no; only when neither can be read is
    // there no answer.
    EXPECT_EQ(hasNetworkRoute({bareIpv4, missing}), false);
    EXPECT_EQ(hasNetworkRoute({missing, missing}), std::nullopt);
}

TEST(NetworkRoutesTest, TheTablesReadAreTheMachinesUnlessOverridden) {
    EXPECT_EQ(routeTables().ipv4, "/proc/net/route");
    overrideRouteTables(RouteTables{"a", "b"});
    EXPECT_EQ(routeTables().ipv6, "b");
    // Without this, later tests would look for tables named "a" and "b".
    overrideRouteTables(std::nullopt);
    EXPECT_EQ(routeTables().ipv6, "/proc/net/ipv6_route");
}

}  // namespace
}  // namespace platform
