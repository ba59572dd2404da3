#include "import/server/LowLatencyTransport.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/dcmlayer.h>
#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmtls/tlslayer.h>

#include <cerrno>
#include <cstdint>

#include "foundation/logging/Log.h"
#include "import/server/AcceptedSocketHandoff.h"
#include "import/server/ConnectionWatch.h"
#include "import/server/PduLengthGuard.h"
#include "platform/system/ServerSockets.h"
#include "platform/system/SocketOptions.h"

namespace {

class QuickAckConnection : public DcmTCPConnection {
public:
    explicit QuickAckConnection(DcmNativeSocketType socketHandle) : DcmTCPConnection(socketHandle) {}

    ssize_t read(void* buffer, size_t size) override {
        const ssize_t received = DcmTCPConnection::read(buffer, size);
        RearmSocketQuickAck(getSocket());
        return received;
    }
};

// Passes everything to the connection DCMTK's layer made, except a peer's
// bytes that declare more than the server takes (PduLengthGuard): those
// end the connection's reading with a log line, before DCMTK sizes a
// buffer by them, and the association is aborted. Leaves the watch before
// that connection closes its socket, once: DCMTK may close a connection
// well before it deletes it, and by then the system may have handed the
// same handle number to a newly accepted connection, whose watch entry must
// stay.
class WatchedConnection : public DcmTransportConnection {
public:
    WatchedConnection(DcmNativeSocketType socketHandle, DcmTransportConnection* inner, ConnectionWatch& watch)
        : DcmTransportConnection(socketHandle), inner_(inner), watch_(watch), watched_(watch.Find(socketHandle)) {}
    // Before inner_ goes, which closes the socket if it is still open.
    ~WatchedConnection() override { LeaveWatch(); }

    OFCondition serverSideHandshake() override { return inner_->serverSideHandshake(); }
    OFCondition clientSideHandshake() override { return inner_->clientSideHandshake(); }
    OFCondition renegotiate(const char* suite) override { return inner_->renegotiate(suite); }
    ssize_t read(void* buffer, size_t size) override {
        if (!guard_.Refusal().empty()) return Refused();
        const ssize_t received = inner_->read(buffer, size);
        if (received > 0 && !guard_.Follow(static_cast<const std::uint8_t*>(buffer), std::size_t(received))) {
            Log("Aborting association with " + watch_.Peer(watched_) + ": it declared " + guard_.Refusal());
            Abort();
            return Refused();
        }
        return received;
    }
    ssize_t write(void* buffer, size_t size) override { return inner_->write(buffer, size); }
    void close() override {
        LeaveWatch();
        inner_->close();
    }
    void closeTransportConnection() override {
        LeaveWatch();
        inner_->closeTransportConnection();
    }
    unsigned long getPeerCertificateLength() override { return inner_->getPeerCertificateLength(); }
    unsigned long getPeerCertificate(void* buffer, unsigned long length) override {
        return inner_->getPeerCertificate(buffer, length);
    }
    OFBool networkDataAvailable(int timeout) override { return inner_->networkDataAvailable(timeout); }
    OFBool isTransparentConnection() override { return inner_->isTransparentConnection(); }
    OFString& dumpConnectionParameters(OFString& text) override { return inner_->dumpConnectionParameters(text); }

private:
    void LeaveWatch() {
        if (leftWatch_) return;
        leftWatch_ = true;
        watch_.Forget(watched_);
    }
    // Tells the peer (A-ABORT, from the service provider: invalid PDU
    // parameter value) and shuts the connection down: DCMTK, seeing its read
    // fail, would wait for the peer to close.
    void Abort() {
        char abort[] = {0x07, 0, 0, 0, 0, 4, 0, 0, 2, 6};
        static_cast<void>(inner_->write(abort, sizeof abort));
        ShutdownSocket(getSocket());
    }
    // A failed read that DCMTK does not retry (it retries EINTR only).
    static ssize_t Refused() {
        errno = ECONNABORTED;
        return -1;
    }

    std::unique_ptr<DcmTransportConnection> inner_;
    ConnectionWatch& watch_;
    const ConnectionWatch::Serial watched_;
    bool leftWatch_ = false;
    PduLengthGuard guard_;
};

DcmTransportConnection* Watched(DcmNativeSocketType socketHandle, DcmTransportConnection* inner,
                                ConnectionWatch& watch) {
    if (!inner) return nullptr;
    return new WatchedConnection(socketHandle, inner, watch);
}

class LowLatencyLayer : public DcmTransportLayer {
public:
    explicit LowLatencyLayer(ConnectionWatch& watch) : watch_(watch) {}

    DcmTransportConnection* createConnection(DcmNativeSocketType socketHandle, OFBool useSecureLayer) override {
        ReleaseSocketHandoff();
        if (useSecureLayer) return nullptr;
        SetSocketNoDelay(socketHandle);
        RearmSocketQuickAck(socketHandle);
        return Watched(socketHandle, new QuickAckConnection(socketHandle), watch_);
    }

private:
    ConnectionWatch& watch_;
};

class LowLatencyTLSLayer : public DcmTLSTransportLayer {
public:
    explicit LowLatencyTLSLayer(ConnectionWatch& watch)
        : DcmTLSTransportLayer(NET_ACCEPTOR, nullptr, OFTrue), watch_(watch) {}

    DcmTransportConnection* createConnection(DcmNativeSocketType socketHandle, OFBool useSecureLayer) override {
        ReleaseSocketHandoff();
        SetSocketNoDelay(socketHandle);
        return Watched(socketHandle, DcmTLSTransportLayer::createConnection(socketHandle, useSecureLayer), watch_);
    }

private:
    ConnectionWatch& watch_;
};

}  // namespace

std::unique_ptr<DcmTransportLayer> MakeLowLatencyTransportLayer(ConnectionWatch& watch) {
    return std::make_unique<LowLatencyLayer>(watch);
}

std::unique_ptr<DcmTLSTransportLayer> MakeLowLatencyTLSTransportLayer(ConnectionWatch& watch) {
    return std::make_unique<LowLatencyTLSLayer>(watch);
}
