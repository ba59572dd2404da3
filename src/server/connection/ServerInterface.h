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
    // Asks every client for the page of element `uid`; a reply is written
    // into `destination`, which must outlive the interface.
    static bool GetText(std::int32_t uid, String* destination);
    static bool IsConnected();
    // The number of servers of the process's interface; 0 without one.
    static std::int32_t ServerCount();
};

// Makes the process's interface (replacing any earlier one) and returns its
// number of servers.
std::int32_t CreateServerInterface();
// Deletes the process's interface; nothing without one.
void DeleteServerInterface();
// Whether the process has an interface.
bool HasServerInterface();
