#pragma once
// The door to the relay servers. Start-up makes one interface and queues a
// first connection; the keep-alive timer, the document's page requests and
// the status form use it from several threads; the shutdown deletes it,
// which ends the client threads without a farewell to the servers.
//
// Stand-in: no relay clients exist yet, so an interface has no servers and
// every request reports that no server succeeded.
#include <cstdint>
#include <memory>

#include "foundation/text/String.h"

class PageMailbox;

class ServerInterface {
public:
    ServerInterface();
    virtual ~ServerInterface();

    // The number of relay servers (clients).
    std::int32_t count = 0;

    // The operations act on the process's interface (none: false). Requests
    // are queued on every client without waiting.
    static bool Connect();
    static bool KeepAlive();
    // Asks every client for the page of element `uid` and returns whether
    // any client already succeeded; a client that receives the reply puts it
    // into `destination`, which it keeps as long as it needs it. Nothing
    // without an interface.
    static bool GetText(std::int32_t uid, std::shared_ptr<PageMailbox> destination);
    static bool IsConnected();
    // Queues an upload of the file on every client, waits for the answers
    // (25 ms steps, at most 400) and returns whether any client succeeded.
    // Nothing without an interface.
    static bool SaveFiles(const String& path);
    // Queues a request for the file on every client (a received copy is
    // stored at the path), waits as SaveFiles does and returns whether any
    // client succeeded; inside the log scope "Get File: " + path. Nothing
    // without an interface.
    static bool GetFile(const String& path);
    // The number of servers of the process's interface; 0 without one.
    static std::int32_t ServerCount();

protected:
    // The interface's own page request, queued on every client without
    // waiting; GetText calls it with the process's interface locked, so it
    // must not call the operations above. The stand-in has no client.
    virtual bool RequestText(std::int32_t uid, std::shared_ptr<PageMailbox> destination);
    // The interface's own transfers of one file, with the process's
    // interface locked as for RequestText; the stand-in has no client and no
    // server succeeds.
    virtual bool UploadFile(const String& path);
    virtual bool DownloadFile(const String& path);
};

// Makes the process's interface (replacing any earlier one) and returns its
// number of servers.
std::int32_t CreateServerInterface();
// Makes `made` the process's interface (replacing and deleting any earlier
// one) and returns its number of servers; tests install interfaces of their
// own through it.
std::int32_t InstallServerInterface(std::unique_ptr<ServerInterface> made);
// Deletes the process's interface; nothing without one.
void DeleteServerInterface();
// Whether the process has an interface.
bool HasServerInterface();
