/*
 * Offers TCP over IPv4 with Winsock-style names, results and error codes on top of POSIX sockets.
 * A handle comes from CreateTcpSocket, is connected by Connect or ConnectTo, carries data through
 * SendTwo and Recv and ends in CloseSocket. Error codes, translated from errno or from the
 * resolver's result, are kept in a per-thread variable that success does not reset. Creating,
 * connecting, polling, transferring, shutting down and closing go through the CurrentSocketCalls
 * table; socket options, file flags and name look-ups go to the system directly.
 */
#include "server/sockets/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

#include "server/sockets/SocketCalls.h"

namespace {

thread_local std::int32_t lastError = 0;

std::atomic<int> connectTimeoutMs{10000};
std::atomic<int> sendTimeoutMs{30000};
std::atomic<int> receiveTimeoutMs{30000};

void FailWithErrno(int error) { lastError = WinsockErrorFromErrno(error); }

timeval ToTimeval(int milliseconds) {
    timeval value{};
    // 1500 ms becomes 1 s and 500000 microseconds. 0 ms gives an all-zero value, which the socket
    // time-out options take as no limit.
    value.tv_sec = milliseconds / 1000;
    value.tv_usec = (milliseconds % 1000) * 1000;
    return value;
}

bool SetBlocking(SocketHandle handle, bool blocking) {
    // The present flags are read first, so that only O_NONBLOCK changes and the others are kept.
    const int flags = fcntl(handle, F_GETFL);
    if (flags < 0) return false;
    return fcntl(handle, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

// A blocking call that ran into its time-out: the socket is shut down, so
// that the conversation's next calls fail at once rather than each waiting
// out a time-out of its own.
long FailTransfer(SocketHandle handle, int error) {
    // On a blocking socket with a time limit, EAGAIN means that the limit ran out. The caller
    // passed errno by value, so the shutdown cannot overwrite the error reported below.
    if (error == EAGAIN || error == EWOULDBLOCK) CurrentSocketCalls().shutdown(handle, SHUT_RDWR);
    FailWithErrno(error);
    return SOCKET_ERROR;
}

}  // namespace

int WSAStartup(std::uint16_t) { return 0; }

std::int32_t WSAGetLastError() { return lastError; }

void WSASetLastError(std::int32_t code) { lastError = code; }

std::int32_t WinsockErrorFromErrno(int error) {
    switch (error) {
        case EINTR: return WSAEINTR;
        case EBADF:
        case ENOTSOCK: return WSAENOTSOCK;
        case EACCES: return 10013;
        case EFAULT: return 10014;
        case EINVAL: return 10022;
        case EMFILE: return WSAEMFILE;
        case EINPROGRESS: return 10036;
        case EALREADY: return 10037;
        case EMSGSIZE: return 10040;
        case EAFNOSUPPORT: return 10047;
        case EADDRINUSE: return 10048;
        case EADDRNOTAVAIL: return 10049;
        case ENETDOWN: return 10050;
        case ENETUNREACH: return WSAENETUNREACH;
        case ECONNABORTED: return WSAECONNABORTED;
        case ECONNRESET:
        case EPIPE: return WSAECONNRESET;
        case ENOBUFS:
        case ENOMEM: return WSAENOBUFS;
        case EISCONN: return WSAEISCONN;
        case ENOTCONN: return WSAENOTCONN;
        // Send and Recv work on blocking sockets with time limits, so "try again" is reported as a
        // time-out.
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        // Compiled only where the two values differ; where they are equal, a second label with the
        // same value would not compile.
        case EWOULDBLOCK:
#endif
        case ETIMEDOUT: return WSAETIMEDOUT;
        case ECONNREFUSED: return WSAECONNREFUSED;
        case EHOSTDOWN: return 10064;
        case EHOSTUNREACH: return WSAEHOSTUNREACH;
        // An errno without an entry above is passed on unchanged.
        default: return error;
    }
}

std::int32_t WinsockErrorFromResolver(int result) {
    switch (result) {
        case EAI_NONAME: return WSAHOST_NOT_FOUND;
        case EAI_AGAIN: return WSATRY_AGAIN;
        case EAI_NODATA: return WSANO_DATA;
        default: return WSANO_RECOVERY;
    }
}

void SetSocketTimeouts(const SocketTimeouts& timeouts) {
    // The connect limit is read at each poll, but ConnectTo copies the other two into the socket,
    // so a change does not reach sockets already connected.
    connectTimeoutMs = timeouts.connectMs;
    sendTimeoutMs = timeouts.sendMs;
    receiveTimeoutMs = timeouts.receiveMs;
}

SocketTimeouts GetSocketTimeouts() { return {connectTimeoutMs.load(), sendTimeoutMs.load(), receiveTimeoutMs.load()}; }

SocketHandle CreateTcpSocket() {
    // Not inherited: a child process started meanwhile must not keep a
    // relay connection open.
    const int handle = CurrentSocketCalls().socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (handle < 0) {
        FailWithErrno(errno);
        return INVALID_SOCKET;
    }
    const int on = 1;
    // Switches off the delay that gathers small writes while earlier data is unacknowledged. The
    // result is not checked, since the socket works without the option.
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return handle;
}

bool ResolveIPv4(const String& host, int port, sockaddr_in& address) {
    // getaddrinfo rather than gethostbyname: many client threads resolve at
    // once. IPv4 only, "localhost" included.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (result != 0 || !found) {
        // A result of 0 with an empty list counts as an unknown name, so the caller gets an error
        // code in that case too.
        lastError = WinsockErrorFromResolver(result != 0 ? result : EAI_NONAME);
        return false;
    }
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(found, freeaddrinfo);
    address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // The look-up was given no service, so the port is filled in here, in network byte order. Only
    // the first address found is used.
    address.sin_port = htons(std::uint16_t(port));
    return true;
}

bool ConnectTo(SocketHandle handle, const sockaddr_in& address) {
    if (handle == INVALID_SOCKET) {
        lastError = WSAENOTSOCK;
        return false;
    }
    const SocketCalls& calls = CurrentSocketCalls();
    // Non-blocking, so that a server that never answers costs the connect
    // time-out rather than the system's minutes.
    if (!SetBlocking(handle, false)) {
        FailWithErrno(errno);
        return false;
    }
    // A connect that succeeds at once skips the wait; EINPROGRESS means it goes on in the
    // background and is waited for below.
    if (calls.connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) {
            FailWithErrno(errno);
            return false;
        }
        pollfd entry{handle, POLLOUT, 0};
        int ready = 0;
        do {
            // An interrupted poll is started again with the full time-out; 0 means that the time
            // ran out with no answer.
            ready = calls.poll(&entry, 1, connectTimeoutMs.load());
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            lastError = WSAETIMEDOUT;
            return false;
        }
        if (ready < 0) {
            FailWithErrno(errno);
            return false;
        }
        int error = 0;
        socklen_t length = sizeof error;
        // A refused connect makes the socket ready as well, so readiness alone proves nothing:
        // SO_ERROR holds the real result, for example ECONNREFUSED. If the query itself fails, its
        // own errno is used.
        if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error != 0) {
            FailWithErrno(error);
            return false;
        }
    }
    const timeval sendTimeout = ToTimeval(sendTimeoutMs.load());
    const timeval receiveTimeout = ToTimeval(receiveTimeoutMs.load());
    // Blocking mode must be restored before any transfer: otherwise a Recv with no data waiting
    // would get EAGAIN at once, and FailTransfer would take that for a time-out and shut the
    // socket down. On failure the handle stays open, and closing it is left to the caller.
    if (!SetBlocking(handle, true) ||
        setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout) != 0 ||
        setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &receiveTimeout, sizeof receiveTimeout) != 0) {
        FailWithErrno(errno);
        return false;
    }
    return true;
}

bool Connect(SocketHandle handle, const String& host, int port) {
    sockaddr_in address{};
    // The name is resolved first, so a failed look-up leaves the socket untouched and the
    // resolver's code as the last error.
    return ResolveIPv4(host, port, address) && ConnectTo(handle, address);
}

long Send(SocketHandle handle, const void* bytes, std::size_t length) {
    return SendTwo(handle, bytes, length, nullptr, 0);
}

long SendTwo(SocketHandle handle, const void* first, std::size_t firstLength, const void* second,
             std::size_t secondLength) {
    if (handle == INVALID_SOCKET) {
        lastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    iovec pieces[2] = {{const_cast<void*>(first), firstLength}, {const_cast<void*>(second), secondLength}};
    msghdr message{};
    message.msg_iov = pieces;
    // With an empty second piece only the first is passed on, so the null pointer from Send is not
    // used.
    message.msg_iovlen = secondLength > 0 ? 2 : 1;
    const SocketCalls& calls = CurrentSocketCalls();
    for (;;) {
        // MSG_NOSIGNAL keeps a send on a connection closed by the peer from raising SIGPIPE, which
        // by default ends the process; the call fails with EPIPE instead, reported as
        // WSAECONNRESET.
        const ssize_t sent = calls.sendmsg(handle, &message, MSG_NOSIGNAL);
        // The count covers both pieces together and may be short: with pieces of 4 and 100 bytes,
        // a result of 50 means the first and 46 bytes of the second were accepted. The caller has
        // to send the rest.
        if (sent >= 0) return long(sent);
        // EINTR is reported only when nothing was sent, so trying again repeats no bytes.
        if (errno != EINTR) return FailTransfer(handle, errno);
    }
}

long Recv(SocketHandle handle, void* bytes, std::size_t length) {
    if (handle == INVALID_SOCKET) {
        lastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    const SocketCalls& calls = CurrentSocketCalls();
    for (;;) {
        const ssize_t received = calls.recv(handle, bytes, length, 0);
        // May be less than asked for. For a length above 0, a result of 0 means the peer has ended
        // its sending; it is not an error and sets no code.
        if (received >= 0) return long(received);
        if (errno != EINTR) return FailTransfer(handle, errno);
    }
}

int Shutdown(SocketHandle handle, int how) {
    if (handle == INVALID_SOCKET) {
        lastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    // Any value other than SD_SEND and SD_RECEIVE shuts down both directions.
    const int direction = how == SD_SEND ? SHUT_WR : how == SD_RECEIVE ? SHUT_RD : SHUT_RDWR;
    if (CurrentSocketCalls().shutdown(handle, direction) != 0) {
        FailWithErrno(errno);
        return SOCKET_ERROR;
    }
    return 0;
}

int CloseSocket(SocketHandle& handle) {
    if (handle == INVALID_SOCKET) {
        lastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    // The number is given up whatever close says: Linux releases it even
    // when close reports an error.
    const SocketHandle closing = handle;
    // Clearing the caller's variable makes a second CloseSocket on it fail with WSAENOTSOCK rather
    // than close a number the system may have given to another socket.
    handle = INVALID_SOCKET;
    if (CurrentSocketCalls().close(closing) != 0) {
        FailWithErrno(errno);
        return SOCKET_ERROR;
    }
    return 0;
}

bool GetPeerAddress(SocketHandle handle, String& address) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (handle == INVALID_SOCKET || getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        // For an invalid handle getpeername was not called, so errno would be stale and the code
        // is chosen directly.
        lastError = handle == INVALID_SOCKET ? WSAENOTSOCK : WinsockErrorFromErrno(errno);
        return false;
    }
    if (peer.sin_family != AF_INET) return false;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text)) return false;
    address = text;
    return true;
}

String LocalIPv4() {
    char name[256] = {};
    // One byte less than the buffer is offered, so the last zero stays and the name is terminated
    // even when cut short.
    if (gethostname(name, 255) != 0) return {};
    sockaddr_in address{};
    // The answer is whatever this machine's own name resolves to, which can be a loopback address.
    // Port 0 is a filler, as only the address is read.
    if (!ResolveIPv4(name, 0, address)) return {};
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &address.sin_addr, text, sizeof text)) return {};
    return text;
}
