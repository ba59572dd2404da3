/*
 * Lends one accepted socket at a time to DCMTK through its process-wide handle.
 * ReceiveOnAcceptedSocket takes the lock, names the socket and leaves the lock where
 * ReleaseSocketHandoff can end it early from the same thread.
 */
#include "import/server/AcceptedSocketHandoff.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/dul.h>

namespace {

std::mutex& HandoffMutex() {
    static std::mutex mutex;
    return mutex;
}

// The handoff the calling thread is in the middle of, if any.
thread_local std::unique_lock<std::mutex>* currentHandoff = nullptr;

constexpr DcmNativeSocketType NoSocket = -1;

void EndHandoff(std::unique_lock<std::mutex>& lock) {
    dcmExternalSocketHandle.set(NoSocket);
    lock.unlock();
}

}  // namespace

bool ReceiveOnAcceptedSocket(int socketHandle, const std::function<void()>& receive) {
    std::unique_lock<std::mutex> lock(HandoffMutex());
    dcmExternalSocketHandle.set(socketHandle);
    currentHandoff = &lock;
    try {
        receive();
    } catch (...) {
        currentHandoff = nullptr;
        if (lock.owns_lock()) EndHandoff(lock);
        throw;
    }
    currentHandoff = nullptr;
    // A lock already released means the socket was taken. The handle may by now name another
    // thread's socket, so it must not be reset here.
    if (!lock.owns_lock()) return true;
    EndHandoff(lock);
    return false;
}

void ReleaseSocketHandoff() {
    if (currentHandoff && currentHandoff->owns_lock()) EndHandoff(*currentHandoff);
}

std::unique_lock<std::mutex> LockSocketHandoff() { return std::unique_lock<std::mutex>(HandoffMutex()); }
