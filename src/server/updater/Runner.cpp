/*
 * Runs the update pass over a server list, with one connection and one request-and-reply exchange
 * per server. Run reads the list and, for each host, lets ConnectServer make the socket, publishes
 * it through SetActive, hands it to Converse and closes it afterwards. Converse goes step by step
 * and gives up at the first one that fails. The published handle is the link to other threads:
 * Stop and the destructor shut it down under activeLock_ to wake a blocked body, while closing
 * stays with Run.
 */
#include "server/updater/Runner.h"

#include <fstream>
#include <limits>
#include <string>

#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/net/SocketErrorNames.h"
#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"
#include "foundation/time/BuildStamp.h"
#include "server/files/WinsockDirectory.h"
#include "server/wire/PortConfig.h"
#include "server/wire/WinsockFile.h"

namespace {

constexpr std::size_t kReplyReserve = 65536;
constexpr std::size_t kLongestHostLine = 259;
// Everything the updater receives must lie below this folder.
const char* const kDownloadFolder = "Download";

}  // namespace

Runner::Runner() : name_(LocalIPv4()) {}

// The wait belongs here because the body uses name_, active_ and the lock, which are destroyed
// once this destructor returns. The lock is released before waiting: the body needs it in
// SetActive to finish.
Runner::~Runner() {
    {
        std::lock_guard hold(activeLock_);
        if (active_ != INVALID_SOCKET) Shutdown(active_, SD_BOTH);
    }
    StopAndWait();
}

std::uint32_t Runner::Stop(bool terminate) {
    if (terminate) {
        std::lock_guard hold(activeLock_);
        if (active_ != INVALID_SOCKET) Shutdown(active_, SD_BOTH);
    }
    return CThread::Stop(terminate);
}

void Runner::SetActive(SocketHandle handle) {
    std::lock_guard hold(activeLock_);
    active_ = handle;
}

bool Runner::DoWSAStartup() {
    if (WSAStartup(0x0202) != 0) {
        Log(LogErrorLine(__LINE__, "Runner::DoWSAStartup", "WSA FAILED TO STARTUP!!!"));
        return false;
    }
    return true;
}

bool Runner::ConnectServer(const String& host, int port, SocketHandle& handle) {
    handle = INVALID_SOCKET;
    sockaddr_in address{};
    if (!ResolveIPv4(host, port, address)) return false;
    handle = CreateTcpSocket();
    if (handle == INVALID_SOCKET) return false;
    if (!ConnectTo(handle, address)) {
        // Read before logging and closing, since a later socket call may replace the thread's
        // error code.
        const std::int32_t code = WSAGetLastError();
        Log("Connect Failed with: " + String(int(code)) + " " + GetWinsockErrorName(code));
        CloseSocket(handle);
        return false;
    }
    return true;
}

bool Runner::AskCount(SocketHandle handle, NetBuffer& reply, const String& request, int& count) {
    if (!SendStringFrameWithNul(handle, request) || !WinsockFile::Read(handle, reply)) return false;
    // The reply's first nine characters ("Sending: ") are not examined.
    const String text = reply.ToString();
    // "Sending: 12" has 11 characters, so the text from index 9 is "12" and count becomes 12. The
    // size check keeps shorter replies from being cut past their end.
    const String number = text.size() > 9 ? text.Substring(9) : String();
    if (!number.IsInteger()) return false;
    count = number.ToInt();
    return true;
}

bool Runner::Converse(SocketHandle handle, NetBuffer& reply) {
    Log("Runr Connected.");
    if (!SendStringFrameWithNul(handle, "Log Into This: " + name_) || !WinsockFile::Read(handle, reply)) return false;
    // Exactly these 13 bytes: a trailing NUL makes another greeting.
    if (reply.ToString() != String("Welcome To QX")) return false;

    Log("Runr Getting Files.");
    int folders = 0;
    if (!AskCount(handle, reply, "Get Files", folders)) return false;
    // The scopes stay open when their step fails: the lines after it read
    // one level deeper, which marks where the server's conversation broke.
    const String folderScope = "Total Directories: " + String(folders);
    LogBegin(folderScope);
    bool all = true;
    for (int i = 0; i < folders && all; ++i)
        all = WinsockDirectory::RecvDirectory(handle, true, "Download\\", "Viewer\\", kDownloadFolder);
    // An interim value for readers during the pass; Run overwrites it with the final result. With
    // no folders to receive it is true.
    received = all;
    if (!all) return false;
    LogEnd(folderScope);

    int modules = 0;
    if (!AskCount(handle, reply, "Get Modules", modules)) return false;
    const String moduleScope = "Receiving Modules: " + String(modules);
    LogBegin(moduleScope);
    WinsockFile file;
    for (int i = 0; i < modules; ++i)
        if (!file.RecvBelow(handle, true, kDownloadFolder)) return false;
    LogEnd(moduleScope);

    // Reached only after every announced folder and file has arrived. A missing download folder
    // counts as success, so a server with nothing to send still gets the logs.
    if (!CopyDirectory("Download\\*.*", "Viewer\\")) {
        Log("The File Copy Failed");
        return false;
    }

    Log("Runr Sending Logs.");
    if (!SendStringFrameWithNul(handle, "Sending Logs") || !WinsockFile::Read(handle, reply)) return false;
    if (!WinsockDirectory::SendDirectory(handle, true, WorkingDirectory + "\\Viewer\\Logs\\", MakeLogsPath, name_,
                                         String()))
        return false;

    Log("Runr Disconnecting.");
    return SendStringFrameWithNul(handle, "Goodbye");
}

std::uint32_t Runner::Run(std::uint64_t) {
    LogOpenForThread("Rnnr");
    Log("Version: " + BuildStamp());
    const int port = PortConfig::GetConnectionPort();
    received = false;
    finished = false;
    busy = DoWSAStartup();
    NetBuffer reply;
    reply.Reserve(kReplyReserve);

    const String path = WorkingDirectory + "\\Viewer\\Viewer.ini";
    Log("Using " + path);
    std::ifstream list(ToNativePath(path));
    busy = list.is_open();
    // Leaving here, or on a bad count below, keeps finished false: only a pass that got as far as
    // the servers sets it.
    if (!busy) return 0;
    unsigned count = 0;
    list >> count;
    Log("Plimbrack Count: " + String(count));
    busy = count >= 1 && count <= kMostServers;
    if (!busy) return 0;
    list.clear();
    // Drops the rest of the count's line, so that the first getline yields the first host.
    list.ignore(std::numeric_limits<std::streamsize>::max(), '\n');

    bool result = false;
    // Each attempt overwrites result: if two servers succeed and the third refuses, the pass
    // returns 0 and no logs are cleaned. A stop request is noticed here, between servers.
    for (unsigned i = 0; i < count && !StopRequested(); ++i) {
        std::string line;
        if (!std::getline(list, line)) line.clear();
        // getline splits at the line feed only, so a Windows line ending would leave its carriage
        // return in the host name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kLongestHostLine) line.resize(kLongestHostLine);
        const String host = line;
        LogBegin("Server: " + host + " Port: " + String(port));
        SocketHandle handle = INVALID_SOCKET;
        if (!ConnectServer(host, port, handle)) {
            result = false;
            continue;
        }
        SetActive(handle);
        result = Converse(handle, reply);
        // Withdrawn before the close, so that Stop cannot shut down a descriptor number already
        // reused for something else.
        SetActive(INVALID_SOCKET);
        if (result) {
            Shutdown(handle, SD_RECEIVE);
            LogEnd("Server: " + host);
        }
        // A failed conversation's socket is closed too: the next server
        // gets a connection of its own.
        CloseSocket(handle);
    }
    list.close();
    if (result) CleanLogs();

    Log("Runr Quitting.");
    finished = true;
    received = result;
    // Cleared last: a reader that sees busy drop after a full pass finds finished and received
    // already final.
    busy = false;
    return result ? 1 : 0;
}
