/*
 * Builds the VR control form with callbacks that enter and leave the document's VR mode, and
 * brings the tool bar's toggle into line with it. The callbacks are set before the form is
 * constructed; the toggle is synced by a separate call, since it needs both forms.
 */
#include "app/document/VRControlFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "app/document/GLDocument.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "info/shared/ToolBarSlots.h"
#include "info/toolbar/SearchForm.h"
#include "vr/form/VRControlForm.h"
#include "vr/form/VRFormHooks.h"

namespace {

std::shared_ptr<Control> MakeVRControlForm(const String& name, int top, int left, int width, int height) {
    // The document is read when a call comes: the form outlives no document,
    // but the hooks must not keep one alive.
    SetVRFormHooks({[] {
                        if (const std::shared_ptr<GLDocument> document = GetDocument()) document->EnterVRMode();
                    },
                    [] {
                        if (const std::shared_ptr<GLDocument> document = GetDocument()) document->LeaveVRMode();
                    }});
    return std::make_shared<VRControlForm>(name, top, left, width, height);
}

}  // namespace

void InstallVRControlForm() { RegisterFormRow("VRControlForm", {MakeVRControlForm, {}, {}}); }

void SyncVRToolBarToggle() {
    // The cast gives null when the slot is empty or holds another kind of control, and the sync is
    // then skipped.
    const std::shared_ptr<SearchForm> toolBar = std::dynamic_pointer_cast<SearchForm>(TheSearchForm.Get());
    const std::shared_ptr<Control> form = TheVRControlForm.Get();
    if (!toolBar || !form || !toolBar->vrButton) return;
    // A visible form gives a checked toggle, a hidden one an unchecked toggle.
    SetCheckBoxSilently(toolBar->vrButton, !form->IsHidden());
}
