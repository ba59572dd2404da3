#pragma once
// Everything the system-information report shows, as gathered: raw values,
// unsorted and unformatted, so that the report's rules can be checked with
// facts a test chooses.
#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

#include "foundation/text/String.h"
#include "platform/system/CpuId.h"
#include "platform/system/NetworkFacts.h"
#include "platform/system/PointerDevices.h"

namespace platform {

struct SystemFacts {
    String buildStamp;
    bool bigEndian = false;
    bool debuggerAttached = false;
    String operatingSystem;
    String computerUuid;
    // Asked for leaf 0 and for the walk over the leaves.
    CpuIdQuery cpuid;
    String domain;
    String userName;
    String hostName;
    // As the host name resolves, in the resolver's order.
    std::vector<Ipv4Address> hostAddresses;
    // In the system's order; empty when they cannot be listed.
    std::vector<InterfaceAddress> interfaces;
    std::vector<MacAddress> ethernetAdapters;
    std::optional<std::uint64_t> volumeSerial;
    std::time_t now = 0;
    bool remoteSession = false;
    bool remoteControl = false;
    PointerFacts pointer;
    // Lines about a remote client's machine, each ended by a line feed;
    // empty outside a remote session.
    String thinClient;
};

}  // namespace platform
