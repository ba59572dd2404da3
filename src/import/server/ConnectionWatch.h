#pragma once
// The storage server's open connections, each with the time by which its
// peer must have taken its next step. A connection past that time, or every
// connection when the server stops, is shut down: whatever read or write
// its association's thread is blocked in returns at once, however the peer
// paces its bytes (DCMTK's own socket time-outs restart with every byte).
//
// Each accepted connection is its own entry, named by the serial number Add
// hands out, never by its socket handle: the system hands a closed handle's
// number to the next accepted socket, and a late step of the closed
// connection (its post-association deadline) must not reach the new one. A
// connection is forgotten just before its socket is closed, so a handle
// number is never shut down on behalf of a connection that has gone.
#include <cstdint>
#include <map>
#include <mutex>

#include "foundation/text/String.h"

class ConnectionWatch {
public:
    using Serial = std::uint64_t;
    // No connection: what Find answers for a handle that is not watched.
    static constexpr Serial None = 0;

    // `deadline` in MonotonicMilliseconds; `late` says what the peer failed
    // to do in time, for the log line.
    Serial Add(int socketHandle, const String& peer, double deadline, const String& late);
    // The watched connection on `socketHandle` (the one not yet forgotten),
    // or None.
    Serial Find(int socketHandle) const;
    // Calls for a forgotten connection change nothing.
    void SetDeadline(Serial connection, double deadline, const String& late);
    // While the server itself works on the connection's behalf.
    void ClearDeadline(Serial connection);
    void Forget(Serial connection);

    // Shuts down the connections whose deadline has passed, each with a log
    // line naming the peer and what it failed to do.
    void ShutDownExpired(double now);
    // Shuts down every connection, and every one added from now on.
    void ShutDownAll();

    String Peer(Serial connection) const;

private:
    struct Entry {
        int socketHandle = -1;
        String peer;
        double deadline = 0;
        String late;
        bool shut = false;
    };
    mutable std::mutex mutex_;
    std::map<Serial, Entry> entries_;
    Serial lastSerial_ = None;
    bool closing_ = false;
};
