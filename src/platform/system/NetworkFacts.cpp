/*
 * Queries the host name, the IPv4 addresses it resolves to, the interfaces with their masks, and
 * the Ethernet adapters' hardware addresses. The lists that the C library allocates are copied
 * into vectors and freed before the functions return. Only ListInterfaceAddresses tells a failure
 * from an empty result; the others return nothing in both cases.
 */
#include "platform/system/NetworkFacts.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/system/FirstLine.h"

namespace platform {

namespace {

Ipv4Address ToOctets(const sockaddr* address) {
    Ipv4Address octets{};
    const in_addr value = reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
    static_assert(sizeof value == sizeof octets);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(&value), octets.size(), octets.begin());
    return octets;
}

bool ParseMacAddress(const std::string& text, MacAddress& mac) {
    unsigned bytes[6];
    char end = 0;
    // The closing %c catches trailing text: "00:1a:2b:3c:4d:5e" converts 6 items, while a longer
    // address converts 7 and is refused, as is a shorter one with fewer than 6.
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2],
                    &bytes[3], &bytes[4], &bytes[5], &end) != 6)
        return false;
    // Two hexadecimal digits at most were read for each, so no value exceeds 255.
    std::copy(std::begin(bytes), std::end(bytes), mac.begin());
    return true;
}

}  // namespace

std::string ReadHostName() {
    char name[261] = {};
    // The last byte is held back and stays zero, so even a cut name is terminated.
    if (gethostname(name, sizeof name - 1) != 0) return std::string();
    return name;
}

std::vector<Ipv4Address> ResolveIpv4Addresses(const std::string& hostName) {
    std::vector<Ipv4Address> addresses;
    if (hostName.empty()) return addresses;
    // One socket type: without it the resolver repeats every address once
    // per type (stream, datagram, raw).
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr) addresses.push_back(ToOctets(entry->ai_addr));
    }
    freeaddrinfo(found);
    return addresses;
}

bool ListInterfaceAddresses(std::vector<InterfaceAddress>& interfaces, int& error) {
    interfaces.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        // Saved at once, before another library call can change errno.
        error = errno;
        return false;
    }
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface may have no address at all; one with several IPv4 addresses gives an item
        // for each.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        InterfaceAddress item;
        item.address = ToOctets(entry->ifa_addr);
        if (entry->ifa_netmask) item.netmask = ToOctets(entry->ifa_netmask);
        interfaces.push_back(item);
    }
    freeifaddrs(list);
    return true;
}

std::vector<MacAddress> ReadEthernetAdapterAddresses(const std::string& classFolder) {
    namespace fs = std::filesystem;
    std::vector<fs::path> adapters;
    std::error_code error;
    // Stepping with increment(error) ends the loop on a failure, where ++ would throw. A missing
    // folder leaves the list empty.
    for (fs::directory_iterator it(classFolder, error), end; !error && it != end; it.increment(error))
        adapters.push_back(it->path());
    // Directory order is unspecified; sorting the paths keeps the result the same from call to
    // call, with "eth0" before "wlan0".
    std::sort(adapters.begin(), adapters.end());

    // ARPHRD_ETHER: wired and wireless Ethernet, bridges and virtual pairs.
    std::vector<MacAddress> addresses;
    for (const fs::path& adapter : adapters) {
        // Compares the whole line, so a type such as "772" does not pass for "1".
        if (ReadFirstLine(adapter / "type") != "1") continue;
        MacAddress mac{};
        if (ParseMacAddress(ReadFirstLine(adapter / "address"), mac)) addresses.push_back(mac);
    }
    return addresses;
}

}  // namespace platform
