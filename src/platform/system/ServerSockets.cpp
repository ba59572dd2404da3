/*
 * Takes connections off a listening socket in two steps, a bounded poll and then an accept that
 * does not block, and names or ends connected sockets by their bare handles. Nothing is kept
 * between calls: the caller owns an accepted handle until it passes it to CloseSocket.
 */
#include "platform/system/ServerSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

int AcceptWaitingConnection(int listeningSocket, int timeoutMilliseconds) {
    // A connection that vanishes between the poll and the accept must not
    // leave the caller waiting for the next one.
    const int flags = fcntl(listeningSocket, F_GETFL);
    // The flag stays set on the listening socket, so later calls skip this.
    if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(listeningSocket, F_SETFL, flags | O_NONBLOCK);
    pollfd waiting{listeningSocket, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&waiting, 1, timeoutMilliseconds);
    } while (ready < 0 && errno == EINTR);
    if (ready != 1) return NoConnectionWaiting;
    // poll also wakes for POLLERR, POLLHUP and POLLNVAL, which it reports unasked; without POLLIN
    // there is nothing to accept.
    if (!(waiting.revents & POLLIN)) return AcceptFailed;
    int handle = -1;
    do {
        // Linux does not pass the listening socket's O_NONBLOCK on.
        handle = accept4(listeningSocket, nullptr, nullptr, SOCK_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    if (handle >= 0) return handle;
    // Gone again before it was taken: nothing to report.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED ? NoConnectionWaiting : AcceptFailed;
}

String PeerAddressText(int socketHandle) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(socketHandle, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "unknown peer";
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        return String(text) + ":" + String(static_cast<int>(ntohs(v4.sin_port)));
    }
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        // The brackets keep the port apart from the colons of the address, as in [::1]:104.
        return "[" + String(text) + "]:" + String(static_cast<int>(ntohs(v6.sin6_port)));
    }
    return "unknown peer";
}

void ShutdownSocket(int socketHandle) { shutdown(socketHandle, SHUT_RDWR); }

void CloseSocket(int socketHandle) { close(socketHandle); }
