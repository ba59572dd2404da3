/*
 * Holds the tool bar's form slots and one mutex-guarded set of document callbacks, which readers
 * copy out so that no callback runs under the lock.
 */
#include "info/shared/ToolBarSlots.h"

#include <mutex>
#include <utility>

ControlSlot TheSearchForm;
ControlSlot ThePACSPatientForm;
ControlSlot TheVolumeForm;
ControlSlot TheWindowingForm;
ControlSlot TheKeyAlignForm;
ControlSlot ThePresentationForm;
ControlSlot TheRecorderForm;
ControlSlot TheVRControlForm;
ControlSlot TheMiddleManForm;
ControlSlot TheOverlayImportForm;
ControlSlot TheCaptureForm;

namespace {

std::mutex hooksLock;
ToolBarHooks& Hooks() {
    static ToolBarHooks hooks;  // guarded by hooksLock
    return hooks;
}

}  // namespace

ToolBarHooks GetToolBarHooks() {
    std::lock_guard hold(hooksLock);
    return Hooks();
}

void SetToolBarHooks(ToolBarHooks hooks) {
    {
        std::lock_guard hold(hooksLock);
        // Swapping leaves the old set in the by-value parameter, which outlives the inner block.
        std::swap(Hooks(), hooks);
    }
    // The old hooks are released here, outside the lock.
}
