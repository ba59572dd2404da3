/*
 * Keeps one callback behind a mutex; a call copies it out and runs the copy unlocked, so a hook
 * may itself replace the hook without deadlocking.
 */
#include "import/preview/ImportVolumeHook.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& HookLock() {
    static std::mutex lock;
    return lock;
}

ImportVolumeHook& Hook() {
    static ImportVolumeHook hook;
    return hook;
}

}  // namespace

ImportVolumeHook SetImportVolumeHook(ImportVolumeHook hook) {
    std::lock_guard hold(HookLock());
    return std::exchange(Hook(), std::move(hook));
}

void AskImportVolume(const std::shared_ptr<ImportDicomSeries>& series) {
    ImportVolumeHook hook;
    {
        std::lock_guard hold(HookLock());
        hook = Hook();
    }
    if (hook) hook(series);
}
