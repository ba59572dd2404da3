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
#include "server/wire/WinsockFile.h"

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
    // A refused length or a time-out leaves the stream out of step: the
    // connection is dropped then, and the next keep-alive reconnects.
    bool ReceiveText(String& text);
    // Why the last ReceiveText failed.
    const FrameError& LastReceiveError() const { return receiveError_; }

    // Copies a local file to the server ("Sending File: " <-> "Send Away"),
    // announced as "Viewer\Vumo\<folder>\<file name>"; `a` is passed to the
    // name mapper, which ignores it. Every failure reconnects.
    bool SendFile(const String& localPath, const String& a, const String& folder);
    // What became of a fetch.
    // NotAsked: the command could not be sent (no connection).
    enum class FetchOutcome { Received, NotOnRecord, Failed, NotAsked };
    // Fetches a file from the server ("Getting File: " <-> "Sending: "
    // <name>), accepted only under that name and written to `saveAs` (to
    // `name` when empty). A file larger than `largestFile` (0: the frame
    // cap) is refused before its data is read. "No File On Record." and a
    // refusal that left the stream in step keep the connection; every
    // other failure reconnects. The log line of a failure says why.
    FetchOutcome FetchFile(const String& name, const String& saveAs, std::uint32_t largestFile);
    // FetchFile into `name` itself, bounded by the frame cap.
    bool GetFile(const String& name);
    // The next connection failure is logged even when it repeats the last.
    void ResetLastError() { lastError_ = -1; }
    // From any thread: ends the connection's waits at once (a blocked send
    // or receive returns) and keeps the client from connecting again. The
    // client says no farewell afterwards, not even when destroyed.
    void Interrupt();
    bool IsInterrupted() const { return interrupted_.load(); }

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
    // Disconnects and connects again after a failed step (the nesting of
    // Connect bounds it).
    bool Reconnect(bool skipKeepAlive);
    // Replaces and closes the socket under the socket lock, which Interrupt
    // takes to shut the socket down from another thread.
    void ReplaceSocket(SocketHandle handle);
    void CloseOwnSocket();
    // The reply to a file command: up to 100 reads, yielding between them.
    String ReadCommandReply();
    // A transfer that ran into its time-out: the socket is closed and the
    // client disconnected, as for every fatal error.
    void DropAfterTimeOut();
    // Closes a connection whose stream can no longer be read in step.
    void DropOutOfStep(const String& reason);
    std::int32_t HandshakeNumber();

    SocketHandle socket_ = INVALID_SOCKET;
    NetBuffer buffer_;
    FrameError receiveError_;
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
    std::mutex socketLock_;
    std::atomic<bool> interrupted_{false};
};
