/*
 * Keeps one set of six hooks behind a lock: each setter replaces its own three, and readers take a
 * copy of the whole set to run after the lock is released.
 */
#include "vr/menus/VRFormActions.h"

#include <mutex>

namespace {

std::mutex hooksLock;
VRFormActions hooks;

}  // namespace

void SetVRPresenterActions(std::function<void()> create, std::function<void()> next,
                           std::function<void()> previous) {
    std::lock_guard hold(hooksLock);
    hooks.presenterCreate = std::move(create);
    hooks.presenterNext = std::move(next);
    hooks.presenterPrevious = std::move(previous);
}

void SetVRRecorderActions(std::function<void()> start, std::function<void()> pause, std::function<void()> stop) {
    std::lock_guard hold(hooksLock);
    hooks.recorderStart = std::move(start);
    hooks.recorderPause = std::move(pause);
    hooks.recorderStop = std::move(stop);
}

void ClearVRFormActions() {
    std::lock_guard hold(hooksLock);
    // A copy taken earlier keeps its hooks and can still run them after this.
    hooks = VRFormActions{};
}

VRFormActions GetVRFormActions() {
    std::lock_guard hold(hooksLock);
    return hooks;
}
