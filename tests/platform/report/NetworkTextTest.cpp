// The report's network values from addresses the test chooses.
#include <gtest/gtest.h>

#include <vector>

#include "platform/report/NetworkText.h"

namespace {

using platform::InterfaceAddress;
using platform::Ipv4Address;
using platform::MacAddress;

TEST(LocalAddresses, AreSortedByOctetsNotByText) {
    const std::vector<Ipv4Address> resolved = {
        {10, 0, 0, 1}, {9, 255, 0, 1}, {192, 168, 1, 2}, {10, 0, 0, 0}, {10, 1, 0, 0}, {100, 0, 0, 0}};
    EXPECT_EQ(platform::FormatLocalAddresses(resolved),
              "9.255.0.1,10.0.0.0,10.0.0.1,10.1.0.0,100.0.0.0,192.168.1.2");
}

TEST(LocalAddresses, OneAddressStandsAloneAndNoneGivesTheEmptyText) {
    EXPECT_EQ(platform::FormatLocalAddresses({{127, 0, 0, 1}}), "127.0.0.1");
    EXPECT_EQ(platform::FormatLocalAddresses({}), "");
}

TEST(SubnetMask, IsTheMaskOfTheInterfaceHoldingTheFirstListedAddress) {
    const std::vector<InterfaceAddress> interfaces = {
        {{127, 0, 0, 1}, {255, 0, 0, 0}},
        {{192, 168, 1, 2}, {255, 255, 255, 0}},
        {{10, 0, 0, 7}, {255, 255, 0, 0}},
    };
    const struct {
        std::vector<Ipv4Address> host;
        const char* expected;
    } cases[] = {
        {{{192, 168, 1, 2}}, "255.255.255.0"},
        // Listed first once sorted: 10.0.0.7.
        {{{192, 168, 1, 2}, {10, 0, 0, 7}}, "255.255.0.0"},
        // The first listed is held by no interface; the second is not looked at.
        {{{9, 9, 9, 9}, {192, 168, 1, 2}}, "255.255.255.255"},
        {{}, "255.255.255.255"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::SelectSubnetMask(c.host, interfaces), c.expected) << c.expected;
}

TEST(SubnetMask, FirstInterfaceInTheSystemsOrderWinsAndNoInterfacesGiveAllOnes) {
    const std::vector<InterfaceAddress> twice = {
        {{10, 0, 0, 7}, {255, 255, 255, 128}},
        {{10, 0, 0, 7}, {255, 0, 0, 0}},
    };
    EXPECT_EQ(platform::SelectSubnetMask({{10, 0, 0, 7}}, twice), "255.255.255.128");
    EXPECT_EQ(platform::SelectSubnetMask({{10, 0, 0, 7}}, {}), "255.255.255.255");
}

TEST(MacAddresses, AreUpperCaseDashedSortedAndJoined) {
    const std::vector<MacAddress> adapters = {
        {0xab, 0xcd, 0xef, 0x01, 0x02, 0x03},
        {0x0a, 0x00, 0x00, 0x00, 0x00, 0x01},
        {0x09, 0xff, 0xff, 0xff, 0xff, 0xff},
    };
    EXPECT_EQ(platform::FormatMacAddresses(adapters), "09-FF-FF-FF-FF-FF,0A-00-00-00-00-01,AB-CD-EF-01-02-03");
    EXPECT_EQ(platform::FormatMacAddresses({}), "");
}

}  // namespace
