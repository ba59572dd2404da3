/*
 * Keeps one process-wide set of scene mouse handlers behind a mutex, swapped in whole and copied
 * out whole, so a reader never sees handlers from two sets mixed.
 */
#include "gui/textureviewer/SceneMouse.h"

#include <mutex>
#include <utility>

namespace {

std::mutex handlersLock;

SceneMouseHandlers& Handlers() {
    static SceneMouseHandlers handlers;
    return handlers;
}

}  // namespace

void SetSceneMouseHandlers(SceneMouseHandlers handlers) {
    SceneMouseHandlers previous;
    {
        std::lock_guard hold(handlersLock);
        previous = std::exchange(Handlers(), std::move(handlers));
    }
    // What the old handlers hold goes outside the lock.
}

SceneMouseHandlers GetSceneMouseHandlers() {
    std::lock_guard hold(handlersLock);
    return Handlers();
}
