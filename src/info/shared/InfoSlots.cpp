/*
 * Keeps the area's two form slots, the document's callbacks behind one mutex and an atomic disable
 * flag; callers copy the callbacks out and call them unlocked.
 */
#include "info/shared/InfoSlots.h"

#include <atomic>
#include <mutex>
#include <utility>

ControlSlot TheHTMLForm;
ControlSlot TheInfoForm;

namespace {

std::mutex hooksLock;
std::atomic<bool> infoFormDisabled{false};
InfoHooks& Hooks() {
    static InfoHooks hooks;  // guarded by hooksLock
    return hooks;
}

}  // namespace

InfoHooks GetInfoHooks() {
    std::lock_guard hold(hooksLock);
    return Hooks();
}

void SetInfoHooks(InfoHooks hooks) {
    // Takes over the old hooks so they are destroyed after the lock is released, when captured
    // objects may call back in here.
    InfoHooks previous;
    {
        std::lock_guard hold(hooksLock);
        previous = std::exchange(Hooks(), std::move(hooks));
    }
}

bool HasInfoDocument() {
    std::lock_guard hold(hooksLock);
    return bool(Hooks().setSelectedElement);
}

void SetInfoFormDisabled(bool disabled) { infoFormDisabled = disabled; }

bool IsInfoFormDisabled() { return infoFormDisabled; }
