#pragma once
// The host's network facts as the system reports them: its name, the IPv4
// addresses that name resolves to, the addresses and masks of its
// interfaces and the hardware addresses of its Ethernet adapters. Nothing is
// cached or sorted here; the report decides what to show.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Octets in network order: 10.0.0.1 is {10, 0, 0, 1}.
using Ipv4Address = std::array<std::uint8_t, 4>;
using MacAddress = std::array<std::uint8_t, 6>;

struct InterfaceAddress {
    Ipv4Address address{};
    Ipv4Address netmask{};
};

// The host's name (at most 260 characters); empty when it cannot be read.
std::string ReadHostName();

// The IPv4 addresses `hostName` resolves to, in the resolver's order, each
// once; empty when the name is empty or does not resolve.
std::vector<Ipv4Address> ResolveIpv4Addresses(const std::string& hostName);

// The IPv4 address and mask of every interface that has one, in the
// system's order. False, with the system's error code in `error`, when the
// system cannot list them.
bool ListInterfaceAddresses(std::vector<InterfaceAddress>& interfaces, int& error);

// The hardware addresses of the Ethernet interfaces (link type 1) below the
// kernel's network class folder, in the order of their names. An interface
// whose address cannot be read or parsed is left out.
std::vector<MacAddress> ReadEthernetAdapterAddresses(const std::string& classFolder = "/sys/class/net");

}  // namespace platform
