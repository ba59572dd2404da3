// A relay peer's folder transfer: each input is what the sender puts on the
// connection, fed on one end of a socket pair whose sending side is then
// shut, so every read ends. The first byte chooses what receives it: the
// folder receiver with the hash, or the updater's whole conversation after a
// good greeting (the rest of the input is the server's side). Both work in a
// scratch folder below a watched one: nothing may appear beside it, the
// updater writes only below "Download" and "Viewer" (its copy), and no
// frame's buffer grows past the frame cap.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/files/File.h"
#include "server/files/WinsockDirectory.h"
#include "server/updater/Runner.h"
#include "server/wire/WinsockFile.h"
#include "support/FuzzSupport.h"
#include "support/RelayPeer.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLargestStream = 60000;
constexpr std::uint32_t kFrameCap = 1u << 20;

std::string Frame(const std::string& payload) {
    const std::uint32_t n = std::uint32_t(payload.size());
    return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + payload;
}

void CheckNothingOutside(const fuzzsupport::RelayFolders& folders, bool updater) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folders.watched))
        if (entry.path() != folders.work) fuzzsupport::Broken("a received folder or file stays in the working directory");
    if (!updater) return;
    for (const fs::directory_entry& entry : fs::directory_iterator(folders.work)) {
        const std::string name = entry.path().filename().string();
        if (name != "Download" && name != "Viewer")
            fuzzsupport::Broken("the updater writes only below Download and Viewer");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzsupport::RelayFolders& folders = fuzzsupport::PrepareRelayFolders(kFrameCap);
    if (size == 0) return 0;
    const bool updater = data[0] & 1;
    std::string stream(reinterpret_cast<const char*>(data + 1), std::min(size - 1, kLargestStream));
    if (updater) stream = Frame("Welcome To QX") + stream;
    fuzzsupport::PeerSocket ends;
    if (!fuzzsupport::FeedPeerSocket(stream, ends)) return 0;
    if (updater) {
        static Runner runner;
        NetBuffer reply;
        runner.Converse(ends.local, reply);
        if (reply.Capacity() > std::max<std::size_t>(WinsockFile::kTrustedHeaderBytes, kFrameCap))
            fuzzsupport::Broken("a reply's buffer stays within the frame cap");
    } else {
        WinsockDirectory::RecvDirectory(ends.local, true, "Download\\", "Viewer\\");
    }
    close(ends.local);
    close(ends.peer);
    CheckNothingOutside(folders, updater);
    // A fresh folder for the next input, so files of one do not meet the next.
    std::error_code error;
    fs::remove_all(folders.work, error);
    fs::create_directories(folders.work, error);
    return 0;
}
