#pragma once
// One TCP connection to one relay server on the port of "Port.cfg". It
// connects, proves the link with a keep-alive ("Fall in: " + this machine's
// address, answered by "Reporting for Duty: " + a name), asks the server
// for a seed and from then on scrambles every text it sends and
// descrambles every text it receives with one keystream, in conversation
// order. A failed keep-alive or handshake reply reconnects at once, nested
// inside the failing step; the nesting is bounded, and the next keep-alive
// tries again.
//
// Every operation runs on the owning client thread; other threads read only
// the flags (atomics), the port and the copies behind Host/ReportedName/
// PeerAddress.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "foundation/text/String.h"
#include "server/sockets/Sockets.h"
#include "server/wire/KeyStream.h"
#include "server/wire/NetBuffer.h"

class WinsockClient {
public:
    // Reconnection attempts nested deeper than this give up for now.
    static constexpr int kMaxNestedAttempts = 3;

    explicit WinsockClient(const String& host);
    // For tests: a client on an already connected socket, plain, as after a
    // connect whose keep-alive and handshake have not run yet.
    WinsockClient(const String& host, SocketHandle connected);
    // A connected client says goodbye first.
    virtual ~WinsockClient();
    WinsockClient(const WinsockClient&) = delete;
    WinsockClient& operator=(const WinsockClient&) = delete;

    // One connection attempt (with the keep-alive unless skipped, then the
    // handshake); true when the client ends up connected.
    bool Connect(bool skipKeepAlive);
    // Farewell ("Goodbye.") and close.
    void Disconnect();
    // Proves a connected link, or reconnects a broken or closed one.
    void KeepAlive();
    // The seed handshake on a fresh connection.
    void ExchangeSeed();
    // The error's name. A code meaning the connection is unusable (10038,
    // 10053, 10054, 10056, 10060, 10065) also shuts the socket down and
    // closes it: naming such an error drops the connection.
    String ErrorCode(std::int32_t code);
    // Sets the peer address from the socket.
    void GetPeerIP(SocketHandle handle);
    // Scrambled while scrambled, one frame.
    bool SendText(const String& text);
    // One frame, descrambled while scrambled; empty and false on failure.
    bool ReceiveText(String& text);

    bool IsConnected() const { return connected_.load(); }
    bool IsScrambled() const { return scrambled_.load(); }
    std::int32_t Port() const { return port_.load(); }
    const String& Host() const { return host_; }
    String ReportedName() const;
    String PeerAddress() const;
    String LocalAddress() const { return localAddress_; }
    // Owner thread only, like the operations.
    SocketHandle Socket() const { return socket_; }
    const String& LogCategoryPrefix() const { return logCategory_; }

private:
    // host|connected|scrambled| , as the flags stand now.
    void RebuildLogCategory();
    void LogWithCategory(const String& message);
    // Reconnects after a failed step, unless attempts are nested too deep.
    bool Reconnect(bool skipKeepAlive);
    // A transfer that ran into its time-out: the socket is closed and the
    // client disconnected, as for every fatal error.
    void DropAfterTimeOut();
    std::int32_t HandshakeNumber();

    SocketHandle socket_ = INVALID_SOCKET;
    NetBuffer buffer_;
    String logCategory_;
    std::atomic<bool> connected_{false};
    const String host_;
    std::atomic<std::int32_t> port_{0};
    KeyStream keyStream_;
    std::atomic<bool> scrambled_{false};
    std::int32_t lastError_ = -1;
    String localAddress_;
    mutable std::mutex lock_;
    String peerAddress_;
    String reportedName_;
    int nestedAttempts_ = 0;
};
