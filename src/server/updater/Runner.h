#pragma once
// The updater and log uploader, a thread of its own: it logs into each relay
// server of "Viewer\Viewer.ini" in turn on a plain connection of its own,
// receives update folders and files into "Download\", copies them over
// "Viewer\", sends the log folder and afterwards deletes old log files.
//
// Nothing in the program starts it, and nothing may while it trusts
// whatever a server sends: there is no check that an update comes from
// whom it claims to come from, so a started updater would install any
// server's files over the program's data. Only tests start it. What it
// receives is confined to "Download\", its copy to "Viewer\", its clean-up
// to regular files of "Viewer\Logs\"; no symbolic link is followed or made.
//
// The conversation with one server (every text sent with its NUL):
//
//   "Log Into This: <name>"     "Welcome To QX" (exactly)
//   "Get Files"                 "xxxxxxxxxD": D folder transfers follow
//   "Get Modules"               "xxxxxxxxxM": M file conversations follow
//   "Sending Logs"              any frame; then the log folder is sent
//   "Goodbye"
#include <atomic>
#include <cstdint>
#include <mutex>

#include "foundation/text/String.h"
#include "foundation/threads/CThread.h"
#include "server/sockets/Sockets.h"
#include "server/wire/NetBuffer.h"

class Runner : public CThread {
public:
    // Most servers a server list may name, and most log files kept.
    static constexpr unsigned kMostServers = 25;
    static constexpr std::size_t kLogsKept = 25;
    // Longest source or target path of a copy.
    static constexpr std::size_t kLongestCopyPath = 258;

    Runner();
    // Ends a running body: its connection is shut down, and it returns
    // before the next server.
    ~Runner() override;

    // One pass over the server list. 1 when the last server's conversation
    // succeeded, else 0.
    std::uint32_t Run(std::uint64_t parameter) override;
    // With `terminate`, also shuts the running body's connection down so
    // that its wait ends at once.
    std::uint32_t Stop(bool terminate) override;

    // The first IPv4 address of this host, dotted; empty when the host name
    // does not resolve. Sent in the login; the folder the logs go under.
    const String& Name() const { return name_; }

    // Read by the status form while the body writes them.
    std::atomic<bool> busy{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> received{false};

    // Resolves the host, makes a TCP socket and connects it to the port.
    static bool ConnectServer(const String& host, int port, SocketHandle& handle);
    // Copies the folder `from` names (a trailing "*.*" means its contents)
    // over the folder `to`, both relative to the working directory.
    static bool CopyDirectory(const String& from, const String& to);
    // Nothing to start on this platform; kept for the log's sake.
    static bool DoWSAStartup();
    // Deletes all but the last kLogsKept files of "Viewer\Logs\" (and its
    // sub-folders) in name order, never the calling thread's own log.
    static void CleanLogs();

    // One server's conversation on a connected socket, from the login to
    // "Goodbye"; the socket is left to the caller.
    bool Converse(SocketHandle handle, NetBuffer& reply);

private:
    // The number from the tenth character of the reply to `request`;
    // false when the exchange failed or it is no number.
    bool AskCount(SocketHandle handle, NetBuffer& reply, const String& request, int& count);
    void SetActive(SocketHandle handle);

    String name_;
    // The connection the body talks on, for Stop to shut down.
    std::mutex activeLock_;
    SocketHandle active_ = INVALID_SOCKET;
};
