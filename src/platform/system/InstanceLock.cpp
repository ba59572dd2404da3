#include "platform/system/InstanceLock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <mutex>
#include <set>

#include "foundation/codec/Hash.h"

namespace {

std::mutex heldMutex;
// Names this process holds; their sockets stay open until the process ends.
std::set<String> held;

}  // namespace

bool TakeInstanceLock(const String& name) {
    std::lock_guard<std::mutex> lock(heldMutex);
    if (held.count(name) != 0) return false;
    const int socketHandle = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketHandle < 0) return false;
    const String abstractName = "velkora-instance-" + Sha256Hex(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A leading zero byte puts the name in the abstract namespace: no file.
    std::memcpy(address.sun_path + 1, abstractName.data(), abstractName.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size());
    if (bind(socketHandle, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        close(socketHandle);
        return false;
    }
    held.insert(name);
    return true;
}
