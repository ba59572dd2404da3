// The host's network facts as the system reports them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/NetworkFacts.h"

namespace {

namespace fs = std::filesystem;
using platform::Ipv4Address;
using platform::MacAddress;

// A stand-in for the kernel's network class folder: one folder per
// interface with its "type" and "address" files.
class FakeNetworkClass {
public:
    FakeNetworkClass() : folder_(fs::current_path() / ("net-" + std::to_string(getpid()))) {
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~FakeNetworkClass() { fs::remove_all(folder_); }
    // A null type or address leaves that file out, which is how an interface lacking one of them
    // is set up.
    void Interface(const std::string& name, const char* type, const char* address) {
        fs::create_directories(folder_ / name);
        if (type) std::ofstream(folder_ / name / "type") << type;
        if (address) std::ofstream(folder_ / name / "address") << address;
    }
    std::string Folder() const { return folder_.string(); }

private:
    fs::path folder_;
};

// Only eth1 and wlan0 qualify, and eth1 comes first although it is created later. The others drop
// out: lo and infiniband have another link type, tun0 has another type and no address, typeless
// has no type, and the addresses of broken and short are not six hexadecimal bytes.
TEST(EthernetAdapters, AreTheInterfacesOfLinkTypeOneInNameOrder) {
    FakeNetworkClass net;
    net.Interface("wlan0", "1\n", "02:fc:00:00:00:01\n");
    net.Interface("lo", "772\n", "00:00:00:00:00:00\n");
    net.Interface("eth1", "1\n", "AA:bb:0c:0d:0e:ff\n");
    net.Interface("tun0", "65534\n", nullptr);
    net.Interface("broken", "1\n", "zz:00:00:00:00:00\n");
    net.Interface("short", "1\n", "00:11:22\n");
    net.Interface("typeless", nullptr, "00:11:22:33:44:55\n");
    net.Interface("infiniband", "32\n", "80:00:00:48:fe:80:00:00:00:00:00:00:00:00:00:00:00:00:00:01\n");
    const std::vector<MacAddress> expected = {{0xaa, 0xbb, 0x0c, 0x0d, 0x0e, 0xff},
                                              {0x02, 0xfc, 0x00, 0x00, 0x00, 0x01}};
    EXPECT_EQ(platform::ReadEthernetAdapterAddresses(net.Folder()), expected);
}

// A folder that does not exist gives an empty list.
TEST(EthernetAdapters, MissingFolderGivesNone) {
    EXPECT_TRUE(platform::ReadEthernetAdapterAddresses("/no/such/class/net").empty());
}

// Each address once, although the resolver knows it for several socket types.
TEST(ResolvedAddresses, LocalhostResolvesToTheLoopbackAddressOnce) {
    const std::vector<Ipv4Address> addresses = platform::ResolveIpv4Addresses("localhost");
    EXPECT_EQ(std::count(addresses.begin(), addresses.end(), Ipv4Address{127, 0, 0, 1}), 1) << addresses.size();
    // An empty name yields no addresses.
    EXPECT_TRUE(platform::ResolveIpv4Addresses("").empty());
}

TEST(InterfaceAddresses, IncludeTheLoopbackWithItsMask) {
    std::vector<platform::InterfaceAddress> interfaces;
    int error = 0;
    ASSERT_TRUE(platform::ListInterfaceAddresses(interfaces, error)) << error;
    const auto loopback = std::find_if(interfaces.begin(), interfaces.end(), [](const auto& item) {
        return item.address == Ipv4Address{127, 0, 0, 1};
    });
    // Has to stop the test on failure, because the next line dereferences the iterator.
    ASSERT_NE(loopback, interfaces.end());
    EXPECT_EQ(loopback->netmask, (Ipv4Address{255, 0, 0, 0}));
}

TEST(HostName, IsTheSystemsName) {
    char name[256] = {};
    // Passing one byte less than the buffer holds keeps the last byte zero, so the name is
    // terminated even if gethostname cuts it short.
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    EXPECT_EQ(platform::ReadHostName(), name);
    EXPECT_FALSE(platform::ReadHostName().empty());
}

}  // namespace
