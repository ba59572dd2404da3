#include "import/server/LowLatencyTransport.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/dcmlayer.h>
#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmtls/tlslayer.h>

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

class LowLatencyLayer : public DcmTransportLayer {
public:
    DcmTransportConnection* createConnection(DcmNativeSocketType socketHandle, OFBool useSecureLayer) override {
        if (useSecureLayer) return nullptr;
        SetSocketNoDelay(socketHandle);
        RearmSocketQuickAck(socketHandle);
        return new QuickAckConnection(socketHandle);
    }
};

class LowLatencyTLSLayer : public DcmTLSTransportLayer {
public:
    LowLatencyTLSLayer() : DcmTLSTransportLayer(NET_ACCEPTOR, nullptr, OFTrue) {}

    DcmTransportConnection* createConnection(DcmNativeSocketType socketHandle, OFBool useSecureLayer) override {
        SetSocketNoDelay(socketHandle);
        return DcmTLSTransportLayer::createConnection(socketHandle, useSecureLayer);
    }
};

}  // namespace

std::unique_ptr<DcmTransportLayer> MakeLowLatencyTransportLayer() { return std::make_unique<LowLatencyLayer>(); }

std::unique_ptr<DcmTLSTransportLayer> MakeLowLatencyTLSTransportLayer() {
    return std::make_unique<LowLatencyTLSLayer>();
}
