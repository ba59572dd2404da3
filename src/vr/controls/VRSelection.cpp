/*
 * Hands uids selected in VR to the document's hook, dropping repeats, and unhides the registered
 * window.
 */
#include "vr/controls/VRSelection.h"

#include <atomic>
#include <mutex>

#include "info/shared/InfoSlots.h"
#include "vr/controls/Control3D.h"

namespace {

std::atomic<std::int32_t> g_lastSelected{0};

std::mutex& WindowLock() {
    static std::mutex lock;
    return lock;
}
std::weak_ptr<Control3D>& Window() {
    static std::weak_ptr<Control3D> window;
    return window;
}

}  // namespace

void SelectVRElement(std::int32_t uid) {
    const InfoHooks hooks = GetInfoHooks();
    // Selecting 7, 7, 9 after a reset calls the hook for 7 and 9. Without a hook the uid is not
    // recorded, so it still counts as new once a hook is set.
    if (hooks.setSelectedElement && g_lastSelected.exchange(uid) != uid) hooks.setSelectedElement(uid);
    std::shared_ptr<Control3D> window;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        // The strong pointer keeps the window alive through SetHidden, which runs after the lock
        // is released.
        window = Window().lock();
    }
    if (window) window->SetHidden(false);
}

std::int32_t LastVRSelectedElement() { return g_lastSelected.load(); }

void SetVRSelectionWindow(std::weak_ptr<Control3D> window) {
    std::lock_guard<std::mutex> guard(WindowLock());
    Window() = std::move(window);
}

std::weak_ptr<Control3D> GetVRSelectionWindow() {
    std::lock_guard<std::mutex> guard(WindowLock());
    return Window();
}

void ResetVRSelection() { g_lastSelected = 0; }
