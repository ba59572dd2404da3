// "Viewer.ini", the relay server list: whatever the text, at most 25 hosts
// of at most 255 characters each, no more than announced, and a complete
// list holds exactly the announced number.
#include <cstddef>
#include <cstdint>

#include "server/connection/ServerList.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ServerList list = ParseServerList(String(fuzzsupport::Text(data, size)));
    if (list.hosts.size() > std::size_t(ServerList::kMostServers)) fuzzsupport::Broken("at most 25 hosts");
    for (const String& host : list.hosts)
        if (host.size() > ServerList::kLongestHost) fuzzsupport::Broken("a host holds at most 255 characters");
    if (list.announced >= 0 && list.hosts.size() > std::size_t(list.announced))
        fuzzsupport::Broken("no more hosts than announced");
    if (list.complete && list.hosts.size() != std::size_t(list.announced))
        fuzzsupport::Broken("a complete list holds the announced number");
    if (!list.complete && list.logLines.empty()) fuzzsupport::Broken("an incomplete list says why");
    return 0;
}
