#include "gui/shadereditor/SceneViewFlags.h"

#include <mutex>
#include <utility>

namespace {

// Set at start-up on the main thread, used by render tasks there; the lock
// keeps a later change from any thread whole.
std::mutex hooksLock;
SceneViewFlagHooks sceneHooks;

SceneViewFlagHooks CopyHooks() {
    std::lock_guard hold(hooksLock);
    return sceneHooks;
}

}  // namespace

void SetSceneViewFlagHooks(SceneViewFlagHooks hooks) {
    std::lock_guard hold(hooksLock);
    sceneHooks = std::move(hooks);
}

std::optional<SceneViewFlags> ReadSceneViewFlags() {
    const SceneViewFlagHooks hooks = CopyHooks();
    if (!hooks.read) return std::nullopt;
    return hooks.read();
}

void WriteSceneViewFlags(SceneViewFlags flags) {
    const SceneViewFlagHooks hooks = CopyHooks();
    if (hooks.write) hooks.write(flags);
}
