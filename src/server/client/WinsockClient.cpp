/*
 * Runs the client side of one text link to a server: making the socket, connecting, proving the
 * link, agreeing a seed, exchanging frames and closing. Connect drives KeepAlive and then
 * ExchangeSeed, and both call Disconnect and Connect again when a reply is wrong, so the steps
 * recurse to a fixed depth. One buffer and one keystream serve both directions, so sends and
 * receives have to stay on one thread. connected_ and scrambled_ steer the steps, socketLock_
 * covers replacing and closing the socket against Interrupt, and lock_ guards the two strings that
 * other threads copy.
 */
#include "server/client/WinsockClient.h"

#include <ctime>
#include <thread>

#include "foundation/logging/Log.h"
#include "foundation/net/SocketErrorNames.h"
#include "server/wire/PortConfig.h"
#include "server/wire/WinsockFile.h"

namespace {

std::atomic<bool> socketsStarted{false};

const char* const kKeepAliveText = "Fall in: ";
const char* const kKeepAliveReply = "Reporting for Duty: ";
constexpr std::size_t kKeepAliveReplyLength = 20;
const char* const kHandshakeText = "Do it better, faster, stronger: ";
// The seed follows the server's prefix from this index on.
constexpr std::size_t kSeedIndex = 31;

void ErrorLine(int line, const char* function, const String& message) {
    Log(LogErrorLine(line, String("WinsockClient::") + function, message));
}

bool IsFatal(std::int32_t code) {
    return code == WSAENOTSOCK || code == WSAECONNABORTED || code == WSAECONNRESET || code == WSAEISCONN ||
           code == WSAETIMEDOUT || code == WSAEHOSTUNREACH;
}

}  // namespace

WinsockClient::WinsockClient(const String& host) : host_(host) {
    buffer_.Reserve(65536);
    // One start serves the whole process, so later clients skip it. When it fails, the object is
    // left without a socket or local address and the flag stays false, so the next client tries
    // again.
    if (!socketsStarted.load()) {
        const int result = WSAStartup(0x0202);
        if (result != 0) {
            const std::int32_t code = WSAGetLastError();
            LogWithCategory("WSAStartup Failed with: " + String(result) + " " + String(code) + " " + ErrorCode(code));
            return;
        }
        socketsStarted = true;
    }
    socket_ = CreateTcpSocket();
    localAddress_ = LocalIPv4();
}

// Takes over the given socket, which the destructor closes. Sockets must already be started, since
// no WSAStartup happens here.
WinsockClient::WinsockClient(const String& host, SocketHandle connected) : socket_(connected), host_(host) {
    buffer_.Reserve(65536);
    connected_ = true;
    localAddress_ = LocalIPv4();
    RebuildLogCategory();
}

WinsockClient::~WinsockClient() {
    if (connected_ && !interrupted_) Disconnect();
    CloseOwnSocket();
}

void WinsockClient::ReplaceSocket(SocketHandle handle) {
    // Holding the lock across both the swap and the test of interrupted_ closes the gap with
    // Interrupt: either Interrupt finds the new handle and shuts it down, or this method finds the
    // flag set and closes the handle itself.
    std::lock_guard<std::mutex> hold(socketLock_);
    if (socket_ != INVALID_SOCKET) CloseSocket(socket_);
    socket_ = handle;
    // A socket made after an interruption would wait again: it goes at once.
    if (interrupted_ && socket_ != INVALID_SOCKET) CloseSocket(socket_);
}

void WinsockClient::CloseOwnSocket() {
    std::lock_guard<std::mutex> hold(socketLock_);
    if (socket_ != INVALID_SOCKET) CloseSocket(socket_);
}

void WinsockClient::Interrupt() {
    std::lock_guard<std::mutex> hold(socketLock_);
    interrupted_ = true;
    // Shut down, not closed: the owning thread may be blocked on this handle, and closing it is
    // left to that thread.
    if (socket_ != INVALID_SOCKET) Shutdown(socket_, SD_BOTH);
}

bool WinsockClient::Reconnect(bool skipKeepAlive) {
    Disconnect();
    return Connect(skipKeepAlive);
}

String WinsockClient::ReportedName() const {
    std::lock_guard<std::mutex> hold(lock_);
    return reportedName_;
}

String WinsockClient::PeerAddress() const {
    std::lock_guard<std::mutex> hold(lock_);
    return peerAddress_;
}

// For a host "alpha" that is connected but not yet scrambled this gives "alpha|1|0| ". The text is
// a stored copy, so a change of either flag shows in the log only after another call.
void WinsockClient::RebuildLogCategory() {
    logCategory_ = host_ + "|" + (connected_ ? "1" : "0") + "|" + (scrambled_ ? "1" : "0") + "| ";
}

void WinsockClient::LogWithCategory(const String& message) { LogCategory(logCategory_, message); }

bool WinsockClient::Connect(bool skipKeepAlive) {
    // A server that keeps answering wrongly would nest recovery without
    // end: deep enough, the client stays disconnected until the next
    // keep-alive request.
    if (nestedAttempts_ >= kMaxNestedAttempts || interrupted_) {
        if (!interrupted_) LogWithCategory("Giving up reconnecting for now");
        CloseOwnSocket();
        connected_ = false;
        scrambled_ = false;
        RebuildLogCategory();
        return false;
    }
    // Counts this call for as long as it runs, whichever way it returns. With a limit of 3, a
    // first call and two nested ones go ahead at depths 0, 1 and 2; a fourth inside them finds 3
    // and gives up.
    struct Nesting {
        int& depth;
        explicit Nesting(int& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
    } nesting(nestedAttempts_);

    connected_ = false;
    scrambled_ = false;
    RebuildLogCategory();
    port_ = PortConfig::GetConnectionPort();
    LogWithCategory("Connecting to: " + host_);
    // Each attempt makes its own socket; the one before is closed, not left
    // behind.
    CloseOwnSocket();
    sockaddr_in address{};
    bool connected = ResolveIPv4(host_, port_.load(), address);
    if (connected) {
        ReplaceSocket(CreateTcpSocket());
        // An interruption can take the new handle away again, so it is tested before connecting.
        connected = socket_ != INVALID_SOCKET && ConnectTo(socket_, address);
    }
    if (!connected) {
        const std::int32_t code = WSAGetLastError();
        // A server that stays down fails every attempt the same way: one
        // line for the whole outage.
        if (code != lastError_) {
            lastError_ = code;
            ErrorLine(__LINE__, "Connect", "Connect Failed with: " + String(code) + " " + ErrorCode(code));
        }
        CloseOwnSocket();
        return false;
    }
    LogWithCategory("Successfully Connected.");
    connected_ = true;
    // Forgetting the last code lets the next outage log its first failure even if the code is the
    // same.
    lastError_ = -1;
    std::this_thread::yield();
    if (!skipKeepAlive) KeepAlive();
    std::this_thread::yield();
    // A keep-alive that ended disconnected leaves nothing to shake hands on.
    if (connected_) ExchangeSeed();
    return connected_;
}

// Each failing branch ends in Connect(true), which skips the keep-alive, so a failed probe leads
// to a fresh link and a seed exchange and not straight into another probe.
void WinsockClient::KeepAlive() {
    if (!connected_) {
        scrambled_ = false;
        RebuildLogCategory();
        Connect(true);
        return;
    }
    if (!SendText(kKeepAliveText + localAddress_)) {
        ErrorLine(__LINE__, "KeepAlive", "Failed writing for KeepAlive");
        Disconnect();
        Connect(true);
        return;
    }
    String reply;
    if (!ReceiveText(reply)) {
        ErrorLine(__LINE__, "KeepAlive", "Failed reading for KeepAlive");
        Disconnect();
        Connect(true);
        return;
    }
    // A match guarantees at least 20 characters, so the substr below is in range; a reply of
    // exactly the prefix gives an empty name.
    if (reply.compare(0, kKeepAliveReplyLength, kKeepAliveReply) != 0) {
        ErrorLine(__LINE__, "KeepAlive", "Improper KeepAlive response: " + reply);
        Disconnect();
        Connect(true);
        return;
    }
    connected_ = true;
    // Has to run before lock_ is taken below: GetPeerIP locks the same mutex, which is not
    // recursive.
    GetPeerIP(socket_);
    std::lock_guard<std::mutex> hold(lock_);
    reportedName_ = reply.substr(kKeepAliveReplyLength);
}

std::int32_t WinsockClient::HandshakeNumber() {
    // A generator of the client's own: the process's rand is shared by
    // every client thread and by other code.
    const std::uint64_t now = std::uint64_t(std::time(nullptr));
    std::uint32_t state = std::uint32_t(now * 1234567890ull);
    // Worked through for a clock value of 1: state starts at 1234567890, becomes 77225549 modulo
    // 2^32, and its bits 16 to 30 give r = 1178. ~r is -1179, and times 1 that is the number
    // returned. The unsigned arithmetic makes the wrap-around well defined.
    state = state * 214013u + 2531011u;
    const std::int32_t r = std::int32_t((state >> 16) & 0x7FFF);
    return std::int32_t(std::uint32_t(~r) * std::uint32_t(now));
}

void WinsockClient::ExchangeSeed() {
    scrambled_ = false;
    RebuildLogCategory();
    const String text = kHandshakeText + String(HandshakeNumber());
    LogWithCategory(text);
    // Never scrambled: the seed is what scrambling starts from.
    if (!SendStringFrame(socket_, buffer_, text) || !WinsockFile::Read(socket_, buffer_)) {
        if (WSAGetLastError() == WSAETIMEDOUT) DropAfterTimeOut();
        return;
    }
    const String reply = buffer_.ToString();
    // Shorter replies are refused because substr would start past their end. One of exactly 31
    // characters passes and yields an empty seed text, which is left to IsInteger to judge.
    if (reply.size() <= kSeedIndex - 1) {
        LogWithCategory("Major Issue A: " + reply);
        Disconnect();
        Connect(false);
        return;
    }
    const String seedText = reply.substr(kSeedIndex);
    if (!seedText.IsInteger()) {
        LogWithCategory("Major Issue B: " + seedText);
        Disconnect();
        Connect(false);
        return;
    }
    keyStream_.Seed(seedText.ToInt());
    // Set only after seeding: from here on SendText and ReceiveText run their text through the
    // keystream.
    scrambled_ = true;
    RebuildLogCategory();
    LogWithCategory("New Seed: " + String(keyStream_.State()));
}

// The flags are cleared last, so the farewell is still scrambled on a scrambled link. Its result
// is ignored, because the shutdown follows either way.
void WinsockClient::Disconnect() {
    SendText("Goodbye.");
    if (Shutdown(socket_, SD_SEND) == SOCKET_ERROR) {
        const std::int32_t code = WSAGetLastError();
        ErrorLine(__LINE__, "Disconnect", "Shutdown Failed with: " + String(code) + " " + ErrorCode(code));
        return;
    }
    int closed = 0;
    {
        std::lock_guard<std::mutex> hold(socketLock_);
        closed = CloseSocket(socket_);
    }
    if (closed == SOCKET_ERROR) {
        const std::int32_t code = WSAGetLastError();
        ErrorLine(__LINE__, "Disconnect", "Shutdown Failed with: " + String(code) + " " + ErrorCode(code));
        return;
    }
    LogWithCategory("Successfully Disconnected.");
    connected_ = false;
    scrambled_ = false;
    RebuildLogCategory();
}

String WinsockClient::ErrorCode(std::int32_t code) {
    const String name = GetWinsockErrorName(code);
    if (IsFatal(code)) {
        // Closing invalidates the handle, so the recovery path's own close
        // cannot hit a number another socket or file has taken meanwhile.
        if (socket_ != INVALID_SOCKET) {
            Shutdown(socket_, SD_RECEIVE);
            CloseOwnSocket();
        }
        if (connected_) ErrorLine(__LINE__, "ErrorCode", "");
        connected_ = false;
    }
    return name;
}

// Works on a local string so that lock_ is not held during the lookup; on failure the previous
// address stays.
void WinsockClient::GetPeerIP(SocketHandle handle) {
    String address;
    if (!GetPeerAddress(handle, address)) {
        ErrorLine(__LINE__, "GetPeerIP", "Couldn't Resolve PeerIP");
        return;
    }
    std::lock_guard<std::mutex> hold(lock_);
    peerAddress_ = address;
}

void WinsockClient::DropAfterTimeOut() { ErrorCode(WSAETIMEDOUT); }

bool WinsockClient::SendText(const String& text) {
    const bool sent = SendStringFrame(socket_, buffer_, scrambled_ ? keyStream_.ScrambleText(text) : text);
    if (!sent && WSAGetLastError() == WSAETIMEDOUT) DropAfterTimeOut();
    return sent;
}

void WinsockClient::DropOutOfStep(const String& reason) {
    ErrorLine(__LINE__, "ReceiveText", "Dropping the connection: " + reason);
    if (socket_ != INVALID_SOCKET) Shutdown(socket_, SD_BOTH);
    CloseOwnSocket();
    connected_ = false;
    scrambled_ = false;
    RebuildLogCategory();
}

// Failures are treated by kind: a time-out goes through ErrorCode, a refused length drops the link
// here, and other kinds leave the link as it is for the caller to handle.
bool WinsockClient::ReceiveText(String& text) {
    if (!WinsockFile::Read(socket_, buffer_, WinsockFile::FrameCap(), &receiveError_)) {
        text.clear();
        if (receiveError_.kind == FrameError::Kind::TimedOut)
            DropAfterTimeOut();
        else if (receiveError_.kind == FrameError::Kind::TooLarge && connected_)
            DropOutOfStep(receiveError_.Describe());
        return false;
    }
    if (scrambled_) keyStream_.Apply(buffer_.Data(), std::int32_t(buffer_.Size()));
    text = buffer_.ToString();
    return true;
}
