#pragma once
// Two connected TCP sockets on loopback, for the layer's and the frames'
// tests: `near` is made by the layer under test (its time-outs, its
// options), `far` is a plain socket the test reads and writes directly.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/sockets/Sockets.h"

namespace servertest {

struct LoopbackPair {
    SocketHandle near = INVALID_SOCKET;
    int far = -1;

    LoopbackPair() {
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener, 1) == 0 &&
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            near = CreateTcpSocket();
            if (ConnectTo(near, address)) far = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        }
        close(listener);
    }
    ~LoopbackPair() {
        if (near != INVALID_SOCKET) CloseSocket(near);
        if (far >= 0) close(far);
    }
    LoopbackPair(const LoopbackPair&) = delete;
    LoopbackPair& operator=(const LoopbackPair&) = delete;

    bool Ready() const { return near != INVALID_SOCKET && far >= 0; }
    // Ends the far side at once.
    void CloseFar() {
        if (far >= 0) close(far);
        far = -1;
    }
};

}  // namespace servertest
