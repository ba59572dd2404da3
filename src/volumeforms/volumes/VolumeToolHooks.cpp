/*
 * Keeps one process-wide set of callbacks behind a mutex and runs them for the volume rows. Each
 * call works on a copy, so a hook runs unlocked and may itself read or replace the hooks without a
 * deadlock.
 */
#include "volumeforms/volumes/VolumeToolHooks.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& HooksLock() {
    static std::mutex lock;
    return lock;
}

VolumeToolHooks& Hooks() {
    static VolumeToolHooks hooks;
    return hooks;
}

}  // namespace

VolumeToolHooks GetVolumeToolHooks() {
    std::lock_guard hold(HooksLock());
    return Hooks();
}

void SetVolumeToolHooks(VolumeToolHooks hooks) {
    // The old hooks are released after the unlock.
    std::lock_guard hold(HooksLock());
    // The swap moves the old hooks into the parameter, which outlives the guard.
    std::swap(Hooks(), hooks);
}

bool CallSetMaskVolume(const std::shared_ptr<BasicVolumeTexture>& volume) {
    const auto hook = GetVolumeToolHooks().setMaskVolume;
    if (!hook) return false;
    hook(volume);
    return true;
}

std::vector<String> CallGetFilterNames() {
    const auto hook = GetVolumeToolHooks().getFilterNames;
    return hook ? hook() : std::vector<String>();
}

void CallSetFilter(const String& filterName, const String& volumeName) {
    if (const auto hook = GetVolumeToolHooks().setFilter) hook(filterName, volumeName);
}
