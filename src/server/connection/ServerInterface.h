#pragma once
// The door to the relay servers. It reads the server list
// ("Viewer\Viewer.ini" below the working directory), runs one client thread
// per server and turns each operation into one request on every client,
// remembering a ticket per client. Start-up makes the process's interface
// and queues a first connection; the keep-alive timer, the document's page
// requests, the drawing tools and the status form use it from several
// threads; the shutdown deletes it, which stops the client threads without
// a farewell to the servers.
//
// The static operations act on the process's interface: each takes a shared
// copy of it under the process lock and lets the lock go before queuing or
// waiting, so a wait of up to 10 s never holds up the other callers, and a
// replaced interface lives on until its last caller is done with it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/text/String.h"

class PageMailbox;
class Runner;
class WinsockClientThread;

class ServerInterface {
public:
    // How many finished requests the queue report shows.
    static constexpr std::int32_t kHistoryDepth = 5;
    // The waits of SaveFiles and GetFile: steps and their number.
    static constexpr int kWaitStepMs = 25;
    static constexpr int kWaitSteps = 400;

    // Reads the server list and starts a client thread per server.
    ServerInterface();
    // Stops the client threads; the connections get no farewell.
    virtual ~ServerInterface();
    ServerInterface(const ServerInterface&) = delete;
    ServerInterface& operator=(const ServerInterface&) = delete;

    // The number of relay servers (clients).
    std::int32_t count = 0;

    // Queue without waiting, and return whether any client already succeeded
    // (usually not yet).
    static bool Connect();
    static bool KeepAlive();
    static bool SendText(const String& text);
    // Asks every client for the page of element `uid`; a reply is put into
    // `destination`, which each request keeps until it ran, and so is each
    // client's failure to give it (the box first learns how many clients
    // were asked).
    static bool GetText(std::int32_t uid, std::shared_ptr<PageMailbox> destination);
    // A farewell queued on every connected client, then the threads stopped
    // at once; always true with an interface.
    static bool Disconnect();
    // Upload and fetch of one file (a fetched copy is written at the path):
    // queued on every client, waited for (25 ms steps, at most 400), and true
    // when one of this call's own requests succeeded. GetFile runs inside
    // the log scope "Get File: " + path.
    static bool SaveFiles(const String& path);
    static bool GetFile(const String& path);

    // What a fetch came to over all servers.
    enum class FetchResult {
        // A server's copy is at the path asked for.
        Received,
        // No server holds the file.
        NotOnRecord,
        // A server answered with a copy that was refused or broken (or did
        // not answer in time): the copy could not be had.
        Unusable,
        // No interface, no server, or none that could be asked.
        NoServer,
    };
    // Fetches `name` into `saveAs` (a temporary file of the caller's), each
    // client into a file of its own beside it; refuses a file larger than
    // `largestFile` before reading it. Waits as GetFile, in the same log
    // scope. The first client's copy in server order that arrived whole
    // takes `saveAs`; the others are removed.
    static FetchResult FetchFile(const String& name, const String& saveAs, std::uint32_t largestFile);
    static bool IsConnected();
    // Every client is disconnected or has run its last ticket.
    static bool AllDone();
    // With `wait`: sleeps 25 ms, then stops once AllDone holds, at most 400
    // times.
    static void WaitForAll(bool wait);
    // Some client's last ticket (not -1) succeeded.
    static bool AnySucceeded();
    // One line per client: "<i>) <host> (<name>:<port>) - Connected and
    // Scrambled" (or "Unscrambled"), or "... - Not Connected ".
    static String GetStatusText();
    // The first client's requests from the newest down to five below its
    // current one, one history line each.
    static String GetQueueReport();
    // The updater's state, read from its flags: busy; finished and not
    // busy; received. False without an updater.
    static bool IsUpdating();
    static bool IsUpdateFinished();
    static bool HasNewUpdates();
    // Whether the process's interface holds an updater (made after a
    // complete server list, never started by the program).
    static bool HasUpdater();
    // Stops every client thread and the updater of the process's interface.
    static void StopThreads();
    // The number of servers of the process's interface; 0 without one.
    static std::int32_t ServerCount();

protected:
    // For interfaces of tests: no server list read, no clients.
    struct WithoutServers {};
    explicit ServerInterface(WithoutServers);

    // The interface's own operations behind GetText, SaveFiles and GetFile;
    // tests replace them.
    virtual bool RequestText(std::int32_t uid, std::shared_ptr<PageMailbox> destination);
    virtual bool UploadFile(const String& path);
    virtual bool DownloadFile(const String& path);
    virtual FetchResult DownloadInto(const String& name, const String& saveAs, std::uint32_t largestFile);

    // Made with a complete server list; tests give their interfaces one.
    std::unique_ptr<Runner> runner_;

private:
    // Queues on every client, storing each ticket; returns the tickets.
    std::vector<std::int32_t> QueueOnAll(const std::function<std::int32_t(WinsockClientThread&)>& queue);
    bool AllDoneFor(const std::vector<std::int32_t>& tickets) const;
    bool AnySucceededFor(const std::vector<std::int32_t>& tickets) const;
    std::vector<std::int32_t> Tickets() const;
    void WaitFor(const std::vector<std::int32_t>& tickets) const;
    void StopClientThreads();
    String StatusText() const;
    String QueueReport() const;

    std::vector<std::unique_ptr<WinsockClientThread>> clients_;
    std::unique_ptr<std::atomic<std::int32_t>[]> tickets_;
};

// Makes the process's interface (replacing any earlier one) and returns its
// number of servers.
std::int32_t CreateServerInterface();
// Makes `made` the process's interface (replacing any earlier one) and
// returns its number of servers; tests install interfaces of their own
// through it.
std::int32_t InstallServerInterface(std::unique_ptr<ServerInterface> made);
// Lets go of the process's interface; nothing without one.
void DeleteServerInterface();
// Whether the process has an interface.
bool HasServerInterface();
