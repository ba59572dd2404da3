// A relay server's byte stream: each input is what the server sends, put on
// one end of a socket pair whose sending side is then shut, so every read
// ends. The first byte chooses the reader: frames read in a loop, a client
// descrambling texts after a handshake, or a client running a keep-alive
// and a handshake (its reconnections go to a closed loopback port). A frame
// read must hold exactly the bytes its header announced, and no buffer may
// grow beyond the bytes that arrived or the frame cap.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "server/client/WinsockClient.h"
#include "server/wire/PortConfig.h"
#include "server/wire/WinsockFile.h"
#include "support/FuzzSupport.h"
#include "support/RelayPeer.h"
#include "support/LoopbackPort.h"

namespace {

// Small enough for the socket pair's buffer, so the whole stream is queued
// before reading starts.
constexpr std::size_t kLargestStream = 60000;
constexpr std::uint32_t kFrameCap = 1u << 20;

bool Prepare() {
    WinsockFile::SetFrameCap(kFrameCap);
    SetSocketTimeouts({200, 200, 200});
    // Nothing listens on the port: reconnections fail at once.
    const std::string port = std::to_string(testsupport::FreeLoopbackPort());
    const std::string path = fuzzsupport::WriteScratchFile(
        "Port.cfg", "<ConnectionPort Value=\"" + port + "\"/>\n<ShouldUpdate Value=\"0\"/>\n");
    PortConfig::Initialize(path);
    return true;
}

// The buffer never holds more than arrived, nor grows past the cap.
void CheckGrowth(const NetBuffer& buffer, std::size_t streamBytes) {
    const std::size_t trusted = WinsockFile::kTrustedHeaderBytes;
    if (buffer.Capacity() > std::max<std::size_t>(trusted, 2 * streamBytes) ||
        buffer.Capacity() > std::max<std::size_t>(trusted, kFrameCap))
        fuzzsupport::Broken("a frame's buffer grows only with the bytes that arrive");
}

// Reads frames until one fails; each must be the announced slice of the
// stream.
void ReadFrames(SocketHandle handle, const std::string& stream) {
    NetBuffer buffer;
    std::size_t at = 0;
    while (WinsockFile::Read(handle, buffer)) {
        if (stream.size() - at < 4) fuzzsupport::Broken("a frame is read only after its whole header");
        std::uint32_t length = 0;
        for (int i = 3; i >= 0; --i) length = length << 8 | std::uint8_t(stream[at + std::size_t(i)]);
        at += 4;
        if (stream.size() - at < length || buffer.Size() != length ||
            (length > 0 && std::memcmp(buffer.Data(), stream.data() + at, length) != 0))
            fuzzsupport::Broken("a frame holds exactly the bytes its header announced");
        at += length;
        CheckGrowth(buffer, stream.size());
    }
    CheckGrowth(buffer, stream.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = Prepare();
    static_cast<void>(prepared);
    if (size == 0) return 0;
    const std::uint8_t mode = data[0] % 3;
    const std::string stream(reinterpret_cast<const char*>(data + 1), std::min(size - 1, kLargestStream));
    fuzzsupport::PeerSocket ends;
    if (!fuzzsupport::FeedPeerSocket(stream, ends)) return 0;
    if (mode == 0) {
        SocketHandle handle = ends.local;
        ReadFrames(handle, stream.substr(0, ends.sent));
        CloseSocket(handle);
    } else {
        // The client owns its end from here on and closes it.
        WinsockClient client("127.0.0.1", ends.local);
        if (mode == 1) {
            client.ExchangeSeed();
            String text;
            for (int i = 0; i < 64 && client.IsConnected() && client.ReceiveText(text); ++i) {
            }
        } else {
            client.KeepAlive();
            client.ExchangeSeed();
        }
    }
    close(ends.peer);
    return 0;
}
