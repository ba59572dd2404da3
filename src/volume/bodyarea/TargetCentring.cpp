/*
 * Stores one replaceable callback under a mutex and runs a copy of it after unlocking, so the
 * callback may itself set another hook.
 */
#include "volume/bodyarea/TargetCentring.h"

#include <mutex>

namespace {

std::mutex hookLock;

std::function<void()>& Hook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void SetCenterOnTargetHook(std::function<void()> hook) {
    std::lock_guard hold(hookLock);
    Hook() = std::move(hook);
}

void CenterOnTarget() {
    std::function<void()> hook;
    {
        std::lock_guard hold(hookLock);
        hook = Hook();
    }
    if (hook) hook();
}
