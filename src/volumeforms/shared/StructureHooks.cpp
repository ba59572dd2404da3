/*
 * Keeps one program-wide set of hooks behind a mutex; readers get a copy, so they call a hook
 * after the lock is released.
 */
#include "volumeforms/shared/StructureHooks.h"

#include <mutex>
#include <utility>

namespace {

std::mutex hooksLock;

StructureHooks& Hooks() {
    static StructureHooks hooks;
    return hooks;
}

}  // namespace

StructureHooks GetStructureHooks() {
    std::lock_guard hold(hooksLock);
    return Hooks();
}

void SetStructureHooks(StructureHooks hooks) {
    std::lock_guard hold(hooksLock);
    Hooks() = std::move(hooks);
}
