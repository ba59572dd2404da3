// A relay peer's file conversation: each input is what the sender puts on
// the connection, fed on one end of a socket pair whose sending side is
// then shut, so every read ends. The first byte chooses the hash steps,
// whether the receiver expects a name, and whether it bounds the file and
// writes an expected one to a temporary file of its own. The receiver works in a scratch
// folder below a watched one: nothing may appear beside it, and no frame's
// buffer may grow past the frame cap.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/files/File.h"
#include "server/wire/WinsockFile.h"
#include "support/FuzzSupport.h"
#include "support/RelayPeer.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLargestStream = 60000;
constexpr std::uint32_t kFrameCap = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzsupport::RelayFolders& folders = fuzzsupport::PrepareRelayFolders(kFrameCap);
    if (size == 0) return 0;
    const bool withHash = data[0] & 1;
    const bool expecting = data[0] & 2;
    const std::string stream(reinterpret_cast<const char*>(data + 1), std::min(size - 1, kLargestStream));
    fuzzsupport::PeerSocket ends;
    if (!fuzzsupport::FeedPeerSocket(stream, ends)) return 0;
    {
        WinsockFile receiver;
        const String expected = "Viewer\\Vumo\\SaveFiles\\a.draw";
        if (data[0] & 4) {
            receiver.largestFile = 1024;
            receiver.saveAs = String((folders.work / "a.draw.fetch").string());
        }
        receiver.Recv(ends.local, withHash, expecting ? &expected : nullptr);
        if (receiver.frames.Capacity() > std::max<std::size_t>(WinsockFile::kTrustedHeaderBytes, kFrameCap))
            fuzzsupport::Broken("a frame's buffer stays within the frame cap");
    }
    close(ends.local);
    close(ends.peer);
    for (const fs::directory_entry& entry : fs::directory_iterator(folders.watched))
        if (entry.path() != folders.work) fuzzsupport::Broken("a received file is written only below the working directory");
    // A fresh folder for the next input, so files of one do not meet the next.
    std::error_code error;
    fs::remove_all(folders.work, error);
    fs::create_directories(folders.work, error);
    return 0;
}
