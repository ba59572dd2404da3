#pragma once
// Facts that identify the machine and its system: the computer's UUID, the
// id of the root file system and the system's name and release.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The firmware's product UUID when it is readable (usually only by root),
// else the installation's machine id; the first line, unchanged; empty when
// neither can be read.
std::string ReadComputerUuid(const std::string& productUuidPath = "/sys/class/dmi/id/product_uuid",
                             const std::string& machineIdPath = "/etc/machine-id");

// The file-system id of "/", the closest thing to a volume serial number;
// none when it cannot be queried.
std::optional<std::uint64_t> ReadRootFileSystemId();

// The kernel's name, release and machine, such as "Linux 6.1.0-18-amd64
// x86_64"; empty when the system cannot tell.
std::string ReadOperatingSystemName();

}  // namespace platform
