/*
 * Holds the pointer to the table of system calls that the socket layer goes through; while it is
 * null the system's own table is used, so nothing has to be installed at start.
 */
#include "server/sockets/SocketCalls.h"

#include <unistd.h>

#include <atomic>

namespace {

std::atomic<const SocketCalls*> current{nullptr};

}  // namespace

const SocketCalls& SystemSocketCalls() {
    // Built on first use, and once even if several threads arrive together.
    static const SocketCalls calls{
        [](int domain, int type, int protocol) { return ::socket(domain, type, protocol); },
        [](int handle, const sockaddr* address, socklen_t length) { return ::connect(handle, address, length); },
        [](pollfd* handles, nfds_t count, int timeoutMs) { return ::poll(handles, count, timeoutMs); },
        [](int handle, const msghdr* message, int flags) { return ::sendmsg(handle, message, flags); },
        [](int handle, void* bytes, size_t length, int flags) { return ::recv(handle, bytes, length, flags); },
        [](int handle, int how) { return ::shutdown(handle, how); },
        [](int handle) { return ::close(handle); },
    };
    return calls;
}

const SocketCalls& CurrentSocketCalls() {
    const SocketCalls* calls = current.load(std::memory_order_acquire);
    return calls ? *calls : SystemSocketCalls();
}

// The release pairs with the acquire in CurrentSocketCalls: a thread that sees the pointer also
// sees the table as it was filled beforehand.
void UseSocketCalls(const SocketCalls* calls) { current.store(calls, std::memory_order_release); }
