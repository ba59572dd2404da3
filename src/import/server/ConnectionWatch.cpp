/*
 * Tracks connections by serial number and shuts down the sockets whose deadline has passed, or all
 * of them on closing. An entry comes from Add, can have its deadline changed, and leaves through
 * Forget; a shutdown only marks it, so that it is not repeated. One mutex guards the table and the
 * closing flag.
 */
#include "import/server/ConnectionWatch.h"

#include <limits>

#include "foundation/logging/Log.h"
#include "platform/system/ServerSockets.h"

namespace {
constexpr double Never = std::numeric_limits<double>::infinity();
}

ConnectionWatch::Serial ConnectionWatch::Add(int socketHandle, const String& peer, double deadline,
                                             const String& late) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The system hands out socket numbers again, but serials only rise, so a late call with an old
    // serial does not touch a newer connection.
    const Serial serial = ++lastSerial_;
    entries_[serial] = Entry{socketHandle, peer, deadline, late, closing_};
    if (closing_) ShutdownSocket(socketHandle);
    return serial;
}

ConnectionWatch::Serial ConnectionWatch::Find(int socketHandle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The newest first: an older entry on the same number would be one that
    // was never forgotten, and its socket is long closed.
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
        if (entry->second.socketHandle == socketHandle) return entry->first;
    return None;
}

void ConnectionWatch::SetDeadline(Serial connection, double deadline, const String& late) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(connection);
    if (found == entries_.end()) return;
    found->second.deadline = deadline;
    found->second.late = late;
}

// Infinity lies beyond any finite time, so ShutDownExpired passes the entry over.
void ConnectionWatch::ClearDeadline(Serial connection) { SetDeadline(connection, Never, String()); }

void ConnectionWatch::Forget(Serial connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(connection);
}

void ConnectionWatch::ShutDownExpired(double now) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [serial, entry] : entries_) {
        // A deadline of 30 is left alone at 29.9 and shut down at exactly 30.
        if (entry.shut || entry.deadline > now) continue;
        Log("Closing connection from " + entry.peer + ": " + entry.late);
        ShutdownSocket(entry.socketHandle);
        entry.shut = true;
    }
}

void ConnectionWatch::ShutDownAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the same lock as the loop, so a connection is either in the table already or meets
    // the flag in Add.
    closing_ = true;
    for (auto& [serial, entry] : entries_) {
        if (entry.shut) continue;
        ShutdownSocket(entry.socketHandle);
        entry.shut = true;
    }
}

String ConnectionWatch::Peer(Serial connection) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(connection);
    return found == entries_.end() ? String("unknown peer") : found->second.peer;
}
