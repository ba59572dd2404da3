#include "import/server/ConnectionWatch.h"

#include <limits>

#include "foundation/logging/Log.h"
#include "platform/system/ServerSockets.h"

namespace {
constexpr double Never = std::numeric_limits<double>::infinity();
}

void ConnectionWatch::Add(int socketHandle, const String& peer, double deadline, const String& late) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry& entry = entries_[socketHandle];
    entry = Entry{peer, deadline, late, closing_};
    if (closing_) ShutdownSocket(socketHandle);
}

void ConnectionWatch::SetDeadline(int socketHandle, double deadline, const String& late) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(socketHandle);
    if (found == entries_.end()) return;
    found->second.deadline = deadline;
    found->second.late = late;
}

void ConnectionWatch::ClearDeadline(int socketHandle) { SetDeadline(socketHandle, Never, String()); }

void ConnectionWatch::Forget(int socketHandle) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(socketHandle);
}

void ConnectionWatch::ShutDownExpired(double now) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [socketHandle, entry] : entries_) {
        if (entry.shut || entry.deadline > now) continue;
        Log("Closing connection from " + entry.peer + ": " + entry.late);
        ShutdownSocket(socketHandle);
        entry.shut = true;
    }
}

void ConnectionWatch::ShutDownAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    for (auto& [socketHandle, entry] : entries_) {
        if (entry.shut) continue;
        ShutdownSocket(socketHandle);
        entry.shut = true;
    }
}

String ConnectionWatch::Peer(int socketHandle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(socketHandle);
    return found == entries_.end() ? String("unknown peer") : found->second.peer;
}
