/*
 * Turns raw addresses into the report's comma-separated text. The list formatters take their
 * vectors by value, so sorting them leaves the caller's order alone.
 */
#include "platform/report/NetworkText.h"

#include <algorithm>

namespace platform {

namespace {

String Join(const std::vector<String>& texts) {
    String joined;
    for (const String& text : texts) {
        // The comma depends on text already joined, so an empty list gives an empty string.
        if (!joined.empty()) joined += ",";
        joined += text;
    }
    return joined;
}

}  // namespace

String FormatIpv4Address(const Ipv4Address& a) {
    return String::Format("%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
}

String FormatLocalAddresses(std::vector<Ipv4Address> addresses) {
    std::sort(addresses.begin(), addresses.end());
    std::vector<String> texts;
    for (const Ipv4Address& address : addresses) texts.push_back(FormatIpv4Address(address));
    return Join(texts).Trim();
}

String SelectSubnetMask(const std::vector<Ipv4Address>& hostAddresses,
                        const std::vector<InterfaceAddress>& interfaces) {
    const String none = "255.255.255.255";
    if (hostAddresses.empty()) return none;
    // Uses the same ordering as the sort in FormatLocalAddresses, so the mask belongs to the
    // address listed first. The empty check above keeps the dereference valid.
    const Ipv4Address first = *std::min_element(hostAddresses.begin(), hostAddresses.end());
    for (const InterfaceAddress& item : interfaces) {
        if (item.address == first) return FormatIpv4Address(item.netmask);
    }
    return none;
}

String FormatMacAddresses(std::vector<MacAddress> adapters) {
    std::sort(adapters.begin(), adapters.end());
    std::vector<String> texts;
    for (const MacAddress& m : adapters)
        texts.push_back(String::Format("%.2x-%.2x-%.2x-%.2x-%.2x-%.2x", m[0], m[1], m[2], m[3], m[4], m[5]));
    // The format writes lower-case digits, so byte 0x0a becomes "0a" and then "0A".
    return Join(texts).ToUpper().Trim();
}

}  // namespace platform
