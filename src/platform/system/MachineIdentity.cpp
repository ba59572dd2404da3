/*
 * Collects identifying facts from system files, the root file system and the kernel, turning each
 * failure into an empty result.
 */
#include "platform/system/MachineIdentity.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>

#include "platform/system/FirstLine.h"

namespace platform {

std::string ReadComputerUuid(const std::string& productUuidPath, const std::string& machineIdPath) {
    std::string uuid = ReadFirstLine(productUuidPath);
    // An unreadable file and an empty first line look alike here, and both lead to the machine id.
    if (uuid.empty()) uuid = ReadFirstLine(machineIdPath);
    return uuid;
}

std::optional<std::uint64_t> ReadRootFileSystemId() {
    struct statvfs info {};
    if (statvfs("/", &info) != 0) return std::nullopt;
    return std::uint64_t(info.f_fsid);
}

std::string ReadOperatingSystemName() {
    utsname name{};
    if (uname(&name) != 0) return std::string();
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

}  // namespace platform
