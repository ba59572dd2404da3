/*
 * Holds the program's single set of hooks, empty until first set; each call to set replaces both
 * callbacks together.
 */
#include "vr/form/VRFormHooks.h"

#include <mutex>
#include <utility>

namespace {

std::mutex hooksLock;
VRFormHooks hooks;  // guarded by hooksLock

}  // namespace

void SetVRFormHooks(VRFormHooks value) {
    std::lock_guard hold(hooksLock);
    hooks = std::move(value);
}

VRFormHooks GetVRFormHooks() {
    std::lock_guard hold(hooksLock);
    return hooks;
}
