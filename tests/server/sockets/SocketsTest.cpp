// The socket layer: errno and resolver results become the Windows codes the
// logs name, handles are closed once, interrupted calls are retried, and a
// time-out both fails the call and shuts the socket down.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "foundation/net/SocketErrorNames.h"
#include "server/sockets/Sockets.h"
#include "server/support/LoopbackPair.h"
#include "server/support/ScriptedSocketCalls.h"
#include "support/LoopbackPort.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cast cuts off fractions: 199.9 ms counts as 199. Bounds checked against it need some slack.
long Milliseconds(Clock::duration d) { return long(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

// Short time-outs for the test, the defaults back afterwards.
class Sockets : public ::testing::Test {
protected:
    // The timing bounds in the tests below are derived from these 200 ms and have to change with
    // them.
    void SetUp() override { SetSocketTimeouts({200, 200, 200}); }
    void TearDown() override { SetSocketTimeouts({}); }
};

// One row of either table: error is an errno value or a getaddrinfo result, depending on the test.
struct ErrnoCase {
    int error;
    std::int32_t code;
    const char* name;
};

TEST(SocketErrors, ErrnoBecomesTheWindowsCode) {
    // Several errno values share one code. EAGAIN counts as a time-out because that is how a
    // blocking socket reports an expired SO_RCVTIMEO or SO_SNDTIMEO. EPIPE joins ECONNRESET
    // because a send to a vanished peer can end in either.
    const std::vector<ErrnoCase> cases = {
        {EBADF, 10038, "WSAENOTSOCK"},         {ENOTSOCK, 10038, "WSAENOTSOCK"},
        {EAGAIN, 10060, "WSAETIMEDOUT"},       {EWOULDBLOCK, 10060, "WSAETIMEDOUT"},
        {ETIMEDOUT, 10060, "WSAETIMEDOUT"},    {ECONNREFUSED, 10061, "WSAECONNREFUSED"},
        {ECONNRESET, 10054, "WSAECONNRESET"},  {EPIPE, 10054, "WSAECONNRESET"},
        {ECONNABORTED, 10053, "WSAECONNABORTED"}, {ENOBUFS, 10055, "WSAENOBUFS"},
        {ENOMEM, 10055, "WSAENOBUFS"},         {EISCONN, 10056, "WSAEISCONN"},
        {ENOTCONN, 10057, "WSAENOTCONN"},      {EHOSTUNREACH, 10065, "WSAEHOSTUNREACH"},
        {ENETUNREACH, 10051, "WSAENETUNREACH"}, {EMFILE, 10024, "WSAEMFILE"},
        {EINTR, 10004, "WSAEINTR"},
    };
    for (const ErrnoCase& c : cases) {
        EXPECT_EQ(WinsockErrorFromErrno(c.error), c.code) << "errno " << c.error;
        // Checks the name through the converted code, so the two tables must agree: ECONNREFUSED
        // gives 10061, and 10061 gives WSAECONNREFUSED.
        EXPECT_EQ(GetWinsockErrorName(WinsockErrorFromErrno(c.error)), c.name) << "errno " << c.error;
    }
}

TEST(SocketErrors, ResolverResultsBecomeTheWindowsCode) {
    // Out of memory and a system error have no code of their own here and share 11003 with
    // EAI_FAIL.
    const std::vector<ErrnoCase> cases = {
        {EAI_NONAME, 11001, "WSAHOST_NOT_FOUND"}, {EAI_AGAIN, 11002, "WSATRY_AGAIN"},
        {EAI_FAIL, 11003, "WSANO_RECOVERY"},      {EAI_NODATA, 11004, "WSANO_DATA"},
        {EAI_MEMORY, 11003, "WSANO_RECOVERY"},    {EAI_SYSTEM, 11003, "WSANO_RECOVERY"},
    };
    for (const ErrnoCase& c : cases) {
        EXPECT_EQ(WinsockErrorFromResolver(c.error), c.code) << "result " << c.error;
        EXPECT_EQ(GetWinsockErrorName(WinsockErrorFromResolver(c.error)), c.name) << "result " << c.error;
    }
}

TEST_F(Sockets, AnUnknownHostIsNotFound) {
    sockaddr_in address{};
    // The .invalid top-level domain is reserved and never names a real host.
    EXPECT_FALSE(ResolveIPv4("nohost.invalid", 80, address));
    EXPECT_EQ(WSAGetLastError(), 11001);
    SocketHandle handle = CreateTcpSocket();
    // Clears the code left by ResolveIPv4, so that the value read below can only come from
    // Connect.
    WSASetLastError(0);
    EXPECT_FALSE(Connect(handle, "nohost.invalid", 80));
    EXPECT_EQ(GetWinsockErrorName(WSAGetLastError()), "WSAHOST_NOT_FOUND");
    CloseSocket(handle);
}

TEST_F(Sockets, LocalhostIsAskedForIPv4) {
    sockaddr_in address{};
    ASSERT_TRUE(ResolveIPv4("localhost", 4321, address));
    // localhost often has an IPv6 address as well; the result must still be the IPv4 one.
    EXPECT_EQ(address.sin_family, AF_INET);
    // INADDR_LOOPBACK is in host byte order, while the address and port fields are in network
    // order.
    EXPECT_EQ(ntohl(address.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_EQ(ntohs(address.sin_port), 4321);
}

TEST_F(Sockets, TheLocalAddressIsThisHostsIPv4Address) {
    char name[256] = {};
    // A truncated name may come back without a terminator; passing 255 of the 256 zeroed bytes
    // keeps one.
    ASSERT_EQ(gethostname(name, 255), 0);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    ASSERT_EQ(getaddrinfo(name, nullptr, &hints, &found), 0);
    char expected[INET_ADDRSTRLEN] = {};
    // The expected value is the first IPv4 result for the host name. It is copied out as text
    // before the list it points into is freed.
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, expected, sizeof expected);
    freeaddrinfo(found);
    EXPECT_EQ(LocalIPv4(), expected);
}

TEST_F(Sockets, ASocketIsNotInheritedAndSendsSmallWritesAtOnce) {
    SocketHandle handle = CreateTcpSocket();
    ASSERT_NE(handle, INVALID_SOCKET);
    // With this flag a program started through exec does not get the socket and cannot keep the
    // connection open.
    EXPECT_TRUE(fcntl(handle, F_GETFD) & FD_CLOEXEC);
    int noDelay = 0;
    socklen_t length = sizeof noDelay;
    ASSERT_EQ(getsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
    // TCP_NODELAY turns off Nagle's algorithm, which could hold a small write back until earlier
    // data is acknowledged.
    EXPECT_EQ(noDelay, 1);
    EXPECT_EQ(CloseSocket(handle), 0);
    // CloseSocket resets the caller's handle, which is what makes a second close harmless.
    EXPECT_EQ(handle, INVALID_SOCKET);
}

TEST_F(Sockets, ClosingAnInvalidHandleTouchesNoDescriptor) {
    servertest::ScriptedSocketCalls calls;
    SocketHandle handle = CreateTcpSocket();
    // Kept because the close overwrites the handle.
    const int number = handle;
    EXPECT_EQ(CloseSocket(handle), 0);
    EXPECT_EQ(calls.Closes(), 1);
    // The number is free again: a file takes it.
    const int file = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // open returns the lowest free descriptor, so the file gets the socket's old number unless
    // something else in the process opens one first.
    EXPECT_EQ(file, number);
    EXPECT_EQ(CloseSocket(handle), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), 10038);
    EXPECT_EQ(Shutdown(handle, SD_BOTH), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), 10038);
    // Still the one close from above: the invalid handle is refused before any system call. A
    // close by the old number would have hit the file instead.
    EXPECT_EQ(calls.Closes(), 1) << "the second close reached the system";
    EXPECT_EQ(calls.Shutdowns(), 0);
    // fcntl returns -1 for a closed descriptor, so getting the flag back shows that the file is
    // still open.
    EXPECT_EQ(fcntl(file, F_GETFD), FD_CLOEXEC) << "the file was closed";
    close(file);
}

TEST_F(Sockets, AnInterruptedSendIsRetried) {
    servertest::LoopbackPair pair;
    ASSERT_TRUE(pair.Ready());
    servertest::ScriptedSocketCalls calls;
    calls.FailSends(EINTR, 2);
    const char text[] = "hello";
    EXPECT_EQ(Send(pair.near, text, 5), 5);
    const std::vector<servertest::RecordedSend> sends = calls.Sends();
    // Two scripted failures and the one that went through.
    ASSERT_EQ(sends.size(), 3u);
    // An interrupted send has taken no bytes, so the retry starts again at the beginning of the
    // text.
    for (const servertest::RecordedSend& send : sends) EXPECT_EQ(send.offset, 0u);
    EXPECT_EQ(sends[2].result, 5);
    char got[5] = {};
    // MSG_WAITALL waits for all five bytes, even if they arrive in pieces.
    EXPECT_EQ(recv(pair.far, got, 5, MSG_WAITALL), 5);
    EXPECT_EQ(std::string(got, 5), "hello");
}

TEST_F(Sockets, AResetIs10054AndAnInterruptedReceiveIsRetried) {
    servertest::LoopbackPair pair;
    ASSERT_TRUE(pair.Ready());
    servertest::ScriptedSocketCalls calls;
    calls.FailReceives(EINTR, 1);
    // The scripted failures are used up in order: the first receive is interrupted and retried,
    // the second is reset and reported.
    calls.FailReceives(ECONNRESET, 1);
    char byte = 0;
    EXPECT_EQ(Recv(pair.near, &byte, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), 10054);
    EXPECT_EQ(calls.Receives().size(), 2u) << "the interrupted call was not retried";
    ASSERT_EQ(send(pair.far, "z", 1, 0), 1);
    // The reset was only scripted and the script is used up, so this call reaches the real socket.
    // It still works: unlike a time-out, a reset does not make the layer shut the socket down.
    EXPECT_EQ(Recv(pair.near, &byte, 1), 1);
    EXPECT_EQ(byte, 'z');
}

TEST_F(Sockets, TwoPiecesGoOutInOneCall) {
    servertest::LoopbackPair pair;
    ASSERT_TRUE(pair.Ready());
    servertest::ScriptedSocketCalls calls;
    EXPECT_EQ(SendTwo(pair.near, "head", 4, "body", 4), 8);
    // Sent separately, the two pieces could leave as two small packets.
    EXPECT_EQ(calls.Sends().size(), 1u);
    char got[8] = {};
    EXPECT_EQ(recv(pair.far, got, 8, MSG_WAITALL), 8);
    EXPECT_EQ(std::string(got, 8), "headbody");
}

TEST_F(Sockets, ARefusedConnectionIs10061) {
    SocketHandle handle = CreateTcpSocket();
    // Nobody listens on the free port, so the loopback refuses at once and no time-out is
    // involved.
    EXPECT_FALSE(Connect(handle, "127.0.0.1", testsupport::FreeLoopbackPort()));
    EXPECT_EQ(WSAGetLastError(), 10061);
    CloseSocket(handle);
}

TEST_F(Sockets, AReceiveTimeOutIs10060AndLaterCallsFailAtOnce) {
    servertest::LoopbackPair pair;
    ASSERT_TRUE(pair.Ready());
    char byte = 0;
    const auto start = Clock::now();
    EXPECT_EQ(Recv(pair.near, &byte, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), 10060);
    // The time-out is 200 ms; the lower bound leaves room for timer inaccuracy.
    EXPECT_GE(Milliseconds(Clock::now() - start), 150);
    const auto again = Clock::now();
    // A socket that has been shut down may report end of stream, which is 0, or an error. Both are
    // accepted, as long as no data comes.
    EXPECT_LE(Recv(pair.near, &byte, 1), 0);
    EXPECT_EQ(Send(pair.near, "x", 1), SOCKET_ERROR);
    // Covers both calls together and is half of one time-out, so neither of them can have waited.
    EXPECT_LT(Milliseconds(Clock::now() - again), 100) << "a later call waited for a time-out of its own";
}

TEST_F(Sockets, ASendToAClosedPeerFailsWithoutKillingTheProcess) {
    // The default disposition: a send without MSG_NOSIGNAL would end the test.
    std::signal(SIGPIPE, SIG_DFL);
    servertest::LoopbackPair pair;
    ASSERT_TRUE(pair.Ready());
    pair.CloseFar();
    const std::vector<char> block(65536, 'x');
    long result = 0;
    // The first sends can succeed, because the system only buffers the data until the peer's reset
    // arrives. The loop goes on until one fails, at most 100 blocks or about 6.5 MB.
    for (int i = 0; i < 100 && result != SOCKET_ERROR; ++i) result = Send(pair.near, block.data(), block.size());
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), 10054);
}

TEST_F(Sockets, ThePeerAddressIsDotted) {
    servertest::LoopbackPair pair;
    ASSERT_TRUE(pair.Ready());
    String address;
    ASSERT_TRUE(GetPeerAddress(pair.near, address));
    EXPECT_EQ(address, "127.0.0.1");
    // An invalid handle has no peer and gives false, not an empty address.
    EXPECT_FALSE(GetPeerAddress(INVALID_SOCKET, address));
}

TEST_F(Sockets, AConnectToAFullBacklogFailsWithinTheConnectTimeOut) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Even a backlog of 0 lets a few connections through, so the test has to fill the queue first.
    ASSERT_EQ(listen(listener, 0), 0);
    // The socket was bound to port 0, so the system chose the port; this reads it back into
    // address for the connects below.
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // Nobody accepts: after a few connections the queue is full and the
    // next one is never answered.
    std::vector<SocketHandle> waiting;
    bool timedOut = false;
    long longest = 0;
    for (int i = 0; i < 64 && !timedOut; ++i) {
        SocketHandle handle = CreateTcpSocket();
        const auto start = Clock::now();
        // Takes an address that is already resolved, so the measured time holds no name lookup.
        const bool connected = ConnectTo(handle, address);
        const long took = Milliseconds(Clock::now() - start);
        if (!connected) {
            // A failure with another code does not end the loop; only a time-out shows that the
            // queue is full.
            timedOut = WSAGetLastError() == 10060;
            longest = took;
        }
        // The handles stay open until the end, so the connections in the queue are not given up by
        // this side while it fills.
        waiting.push_back(handle);
    }
    EXPECT_TRUE(timedOut) << "the queue never filled";
    EXPECT_GE(longest, 150);
    // The time-out plus 300 ms of slack. Left to the system, an unanswered connect would go on
    // retrying for far longer.
    EXPECT_LT(longest, 200 + 300);
    for (SocketHandle& handle : waiting) CloseSocket(handle);
    close(listener);
}

}  // namespace
