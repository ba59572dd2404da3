#pragma once
// A loopback TCP connection for the relay benchmarks: `near` made by the
// socket layer, as the client's is, and `far` a plain descriptor the
// benchmark's peer reads and writes. Both send small frames at once.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>

#include "server/sockets/Sockets.h"

struct LoopbackConnection {
    SocketHandle near = INVALID_SOCKET;
    int far = -1;

    LoopbackConnection() {
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 1);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        near = CreateTcpSocket();
        if (ConnectTo(near, address)) far = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        close(listener);
        const int on = 1;
        setsockopt(far, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~LoopbackConnection() {
        // Unblocks a peer thread still sending or receiving.
        shutdown(far, SHUT_RDWR);
        if (near != INVALID_SOCKET) Shutdown(near, SD_BOTH);
        CloseSocket(near);
        close(far);
    }
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;
};

// The plain peer's loops: all of `count` bytes sent or received on a
// descriptor, false once the other side failed or closed.
inline bool SendAll(int handle, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = send(handle, bytes, count, MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes += n;
        count -= std::size_t(n);
    }
    return true;
}

inline bool ReceiveAll(int handle, char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = recv(handle, bytes, count, 0);
        if (n <= 0) return false;
        bytes += n;
        count -= std::size_t(n);
    }
    return true;
}
