#pragma once
// The storage server's open connections, each with the time by which its
// peer must have taken its next step. A connection past that time, or every
// connection when the server stops, is shut down: whatever read or write
// its association's thread is blocked in returns at once, however the peer
// paces its bytes (DCMTK's own socket time-outs restart with every byte).
//
// A connection is added when it is accepted and forgotten just before its
// socket is closed, so a handle number the system hands out again is never
// shut down by mistake.
#include <map>
#include <mutex>

#include "foundation/text/String.h"

class ConnectionWatch {
public:
    // `deadline` in MonotonicMilliseconds; `late` says what the peer failed
    // to do in time, for the log line.
    void Add(int socketHandle, const String& peer, double deadline, const String& late);
    void SetDeadline(int socketHandle, double deadline, const String& late);
    // While the server itself works on the connection's behalf.
    void ClearDeadline(int socketHandle);
    void Forget(int socketHandle);

    // Shuts down the connections whose deadline has passed, each with a log
    // line naming the peer and what it failed to do.
    void ShutDownExpired(double now);
    // Shuts down every connection, and every one added from now on.
    void ShutDownAll();

    String Peer(int socketHandle) const;

private:
    struct Entry {
        String peer;
        double deadline = 0;
        String late;
        bool shut = false;
    };
    mutable std::mutex mutex_;
    std::map<int, Entry> entries_;
    bool closing_ = false;
};
