/*
 * Keeps one process-wide relay under a mutex and hands out copies, so callers run its functions
 * without the lock.
 */
#include "tools/drawing/DrawFileRelay.h"

#include <mutex>
#include <utility>

namespace {

std::mutex relayLock;
DrawFileRelay theRelay;

}  // namespace

void SetDrawFileRelay(DrawFileRelay relay) {
    std::lock_guard hold(relayLock);
    theRelay = std::move(relay);
}

DrawFileRelay GetDrawFileRelay() {
    std::lock_guard hold(relayLock);
    return theRelay;
}
