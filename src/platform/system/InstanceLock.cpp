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

struct InstanceLockAddress {
    sockaddr_un address{};
    socklen_t length = 0;
};

InstanceLockAddress InstanceLockAddressOf(const String& name) {
    const String abstractName = InstanceLockSocketName(name);
    InstanceLockAddress lock;
    lock.address.sun_family = AF_UNIX;
    // A leading zero byte puts the name in the abstract namespace: no file.
    std::memcpy(lock.address.sun_path + 1, abstractName.data(), abstractName.size());
    lock.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size());
    return lock;
}

// Binds a new socket to the address, which holds the lock until the socket
// is closed or the process ends: the socket, or -1 when it is held already.
int BindInstanceLock(const InstanceLockAddress& lock) {
    const int socketHandle = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketHandle < 0) return -1;
    if (bind(socketHandle, reinterpret_cast<const sockaddr*>(&lock.address), lock.length) != 0) {
        close(socketHandle);
        return -1;
    }
    return socketHandle;
}

}  // namespace

String InstanceLockSocketName(const String& name) { return "velkora-instance-" + Sha256Hex(name); }

bool TakeInstanceLock(const String& name) {
    std::lock_guard<std::mutex> lock(heldMutex);
    if (held.count(name) != 0) return false;
    if (BindInstanceLock(InstanceLockAddressOf(name)) < 0) return false;
    held.insert(name);
    return true;
}
