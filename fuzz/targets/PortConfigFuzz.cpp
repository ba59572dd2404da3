// "Port.cfg": whatever the text, the port read is one a socket can use, and
// the settings written and read back are the same and complete.
#include <cstddef>
#include <cstdint>

#include "server/wire/PortConfig.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PortConfigReading reading = ReadPortConfigText(fuzzsupport::Text(data, size));
    const std::int32_t port = reading.settings.connectionPort;
    if (port <= 0 || port > 65535) fuzzsupport::Broken("the port read lies in 1 to 65535");
    const PortConfigReading again = ReadPortConfigText(PortConfigText(reading.settings));
    if (!again.complete) fuzzsupport::Broken("saved settings read back complete");
    if (again.settings.connectionPort != port || again.settings.shouldUpdate != reading.settings.shouldUpdate)
        fuzzsupport::Broken("saved settings read back the same");
    return 0;
}
