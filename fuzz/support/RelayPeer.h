#pragma once
// What the relay fuzz targets share: the byte stream a relay server would
// send, waiting in one end of a local socket pair, and the scratch folders
// the receivers write into.
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "foundation/files/File.h"
#include "server/sockets/Sockets.h"
#include "server/wire/WinsockFile.h"
#include "support/FuzzSupport.h"

namespace fuzzsupport {

// `local` reads what the peer sent (as much of the stream as the pair's
// buffers took: `sent` bytes) and then the end of the stream; what it
// writes waits unread in `peer`, which the target closes at its end.
struct PeerSocket {
    int local = -1;
    int peer = -1;
    std::size_t sent = 0;
};

// False when no socket pair could be made.
inline bool FeedPeerSocket(std::string_view stream, PeerSocket& made) {
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    const int room = 1 << 20;
    for (const int end : ends) {
        setsockopt(end, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
        setsockopt(end, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    }
    made = PeerSocket{ends[0], ends[1], 0};
    while (made.sent < stream.size()) {
        const ssize_t n = send(made.peer, stream.data() + made.sent, stream.size() - made.sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        made.sent += std::size_t(n);
    }
    shutdown(made.peer, SHUT_WR);
    return true;
}

// The folder a receiver may write below (`work`, the working directory)
// and the folder around it (`watched`), which must hold nothing else.
struct RelayFolders {
    std::filesystem::path watched;
    std::filesystem::path work;
};

// Made once: frames capped at `frameCap`, short socket time-outs, and the
// working directory inside the scratch folder.
inline const RelayFolders& PrepareRelayFolders(std::uint32_t frameCap) {
    static const RelayFolders folders = [frameCap] {
        WinsockFile::SetFrameCap(frameCap);
        SetSocketTimeouts({200, 200, 200});
        RelayFolders made;
        made.watched = std::filesystem::path(ScratchFolder()) / "watched";
        made.work = made.watched / "work";
        std::filesystem::create_directories(made.work);
        WorkingDirectory = made.work.string();
        return made;
    }();
    return folders;
}

}  // namespace fuzzsupport
