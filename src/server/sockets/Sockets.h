#pragma once
// The socket layer of the relay-server code: blocking IPv4 TCP sockets with
// the Windows Sockets names and error codes the relay code and its logs
// speak (a failed call leaves a code such as 10054 for WSAGetLastError, never
// an errno). Every system call goes through a replaceable table
// (SocketCalls.h), so tests can script refusals, short sends and resets.
//
// The sockets are blocking with time-outs (process settings, below). A call
// that runs into its time-out fails with 10060 and shuts the socket down,
// so that the calls after it fail at once instead of each waiting again.
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

#include "foundation/text/String.h"

using SocketHandle = int;
inline constexpr SocketHandle INVALID_SOCKET = -1;
inline constexpr int SOCKET_ERROR = -1;

// Shutdown directions, as Windows numbers them.
inline constexpr int SD_RECEIVE = 0;
inline constexpr int SD_SEND = 1;
inline constexpr int SD_BOTH = 2;

// The codes the layer reports.
inline constexpr std::int32_t WSAEINTR = 10004;
inline constexpr std::int32_t WSAEMFILE = 10024;
inline constexpr std::int32_t WSAENOTSOCK = 10038;
inline constexpr std::int32_t WSAENETUNREACH = 10051;
inline constexpr std::int32_t WSAECONNABORTED = 10053;
inline constexpr std::int32_t WSAECONNRESET = 10054;
inline constexpr std::int32_t WSAENOBUFS = 10055;
inline constexpr std::int32_t WSAEISCONN = 10056;
inline constexpr std::int32_t WSAENOTCONN = 10057;
inline constexpr std::int32_t WSAETIMEDOUT = 10060;
inline constexpr std::int32_t WSAECONNREFUSED = 10061;
inline constexpr std::int32_t WSAEHOSTUNREACH = 10065;
inline constexpr std::int32_t WSAHOST_NOT_FOUND = 11001;
inline constexpr std::int32_t WSATRY_AGAIN = 11002;
inline constexpr std::int32_t WSANO_RECOVERY = 11003;
inline constexpr std::int32_t WSANO_DATA = 11004;

// Nothing to start on this platform: accepts any version and returns 0.
int WSAStartup(std::uint16_t version);

// The calling thread's last socket error code (0 when none yet).
std::int32_t WSAGetLastError();
void WSASetLastError(std::int32_t code);

// errno of a failed socket call -> its Windows Sockets code. EAGAIN on
// these blocking sockets means a time-out ran out. Unlisted values are
// passed through as they are.
std::int32_t WinsockErrorFromErrno(int error);
// getaddrinfo's result -> its resolver code.
std::int32_t WinsockErrorFromResolver(int result);

// Time-outs of every socket made afterwards and of connects, in
// milliseconds. Defaults: connect 10 s, send and receive 30 s.
struct SocketTimeouts {
    int connectMs = 10000;
    int sendMs = 30000;
    int receiveMs = 30000;
};
void SetSocketTimeouts(const SocketTimeouts& timeouts);
SocketTimeouts GetSocketTimeouts();

// An IPv4 TCP socket with TCP_NODELAY, not inherited by child processes;
// INVALID_SOCKET on failure.
SocketHandle CreateTcpSocket();

// The first IPv4 address of the host (a name or dotted digits) with the
// port; false with a resolver code when it does not resolve.
bool ResolveIPv4(const String& host, int port, sockaddr_in& address);

// Connects within the connect time-out, then leaves the socket blocking with
// the send and receive time-outs. False with the error code on failure.
bool ConnectTo(SocketHandle handle, const sockaddr_in& address);
// ResolveIPv4, then ConnectTo.
bool Connect(SocketHandle handle, const String& host, int port);

// The number of bytes sent (a failed call is retried after EINTR), or
// SOCKET_ERROR. A peer that has gone is an error, never a signal.
long Send(SocketHandle handle, const void* bytes, std::size_t length);
// Sends the first piece, then the second, in one call: the bytes sent, or
// SOCKET_ERROR.
long SendTwo(SocketHandle handle, const void* first, std::size_t firstLength, const void* second,
             std::size_t secondLength);
// The number of bytes received, 0 when the peer closed, or SOCKET_ERROR.
long Recv(SocketHandle handle, void* bytes, std::size_t length);
// SD_SEND, SD_RECEIVE or SD_BOTH; 0 or SOCKET_ERROR.
int Shutdown(SocketHandle handle, int how);

// Closes the socket and makes the handle INVALID_SOCKET. An invalid handle
// touches no descriptor (the number may belong to another socket or file by
// now): SOCKET_ERROR with 10038.
int CloseSocket(SocketHandle& handle);

// The peer's IPv4 address in dotted form; false when the socket has none.
bool GetPeerAddress(SocketHandle handle, String& address);
// This machine's IPv4 address in dotted form, found by its host name; empty
// when the name does not resolve.
String LocalIPv4();
