#pragma once
// The report's network values, from the facts of platform/system/NetworkFacts.h.
#include <vector>

#include "foundation/text/String.h"
#include "platform/system/NetworkFacts.h"

namespace platform {

// "a.b.c.d", the octets in decimal.
String FormatIpv4Address(const Ipv4Address& address);

// The addresses sorted by their octets (first octet first, so 9.x comes
// before 10.x), each dotted, joined by ",".
String FormatLocalAddresses(std::vector<Ipv4Address> addresses);

// The mask of the first interface (in the system's order) that holds the
// lowest of the host's addresses, the first one the report lists;
// "255.255.255.255" when the host has no address or no interface holds it.
String SelectSubnetMask(const std::vector<Ipv4Address>& hostAddresses,
                        const std::vector<InterfaceAddress>& interfaces);

// Each address as "XX-XX-XX-XX-XX-XX" (upper case), sorted, joined by ",".
String FormatMacAddresses(std::vector<MacAddress> adapters);

}  // namespace platform
