// The document's modes: the tumour mode that starts the scene for a body
// area, the way back to the home screen, and the two full-screen modes (VR
// mirror, capture) that hide the 2D GUI and restore it afterwards. The
// answer and mode handlers run on the mouse input thread: the visibility
// stack is under the root's lock and a control's hidden flag is atomic, so
// they use both there; a form's own operation goes through its hook
// (DocumentHooks.h) and is skipped without one.
#include <string>

#include "anatomy/reference/ElementManager.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "app/document/DocumentHooks.h"
#include "app/document/FormGlobals.h"
#include "app/document/GLDocument.h"
#include "capture/input/CaptureBase.h"
#include "foundation/files/File.h"
#include "foundation/files/FileSystem.h"
#include "foundation/logging/Log.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/view/Viewport.h"
#include "gui/forms/MessageBoxForm.h"
#include "platform/input/Cursors.h"
#include "volume/bodyarea/CellTypes.h"
#include "volume/bodyarea/TumorStages.h"
#include "volume/elements/Element.h"
#include "vr/runtime/VRWrapper.h"

namespace {

void LogValue(const char* label, std::int32_t value) { Log(String(label) + std::to_string(value)); }

void ShowInFront(ControlSlot& slot) {
    if (const Control::ControlPtr form = slot.Get()) form->Show(true);
}

void HideForm(ControlSlot& slot) {
    if (const Control::ControlPtr form = slot.Get()) form->Hide();
}

void SetEnabled3D(bool enabled) {
    CurrentSettings.Update([enabled](CurrentDrawSettings& settings) { settings.Enabled3D = enabled; });
}

// The information form's title for the tumour: empty without a stage record.
String TumorTitle(std::int32_t globalRiskUid, std::int32_t sex) {
    // The search runs on a local copy of the table, so the iterator stays valid whatever other
    // threads do to the original.
    const TumorStageTable stages = CopyTumorStages();
    const auto stage = stages.find(globalRiskUid);
    if (stage == stages.end()) return String();
    // Only 0 reads as "Male"; every other value, -1 included, reads as "Female".
    return String(sex == 0 ? "Male" : "Female") + " " + TumorStageLabel(stage->second);
}

}  // namespace

bool GLDocument::IsBodyAreaAvailable(int n) {
    return FileExists(BodyAreaElementsPath(n));
}

// Loads and selects the body area first, then sets up the forms, the VR hierarchy, the capture
// overlay and the click position, and opens the scene to input last. Without a scene controller it
// returns before anything is changed, the cursor included.
void GLDocument::StartTumorMode(int n, const String& /*text*/, const String& /*detail*/) {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (!synk) {
        Log("Missing Synk!");
        return;
    }
    platform::SetMouseCursor(platform::kWaitCursor);
    // Both are read once, so the values logged here are the ones the body area is loaded with and
    // the title is looked up by.
    const std::int32_t globalRisk = GlobalRiskUID, orientation = TumorModeDataOrientation;
    LogValue("GlobalRiskUID=", globalRisk);
    LogValue("TumorModeTargetUID=", TumorModeTargetUID);
    LogValue("TumorModeDataOrientation=", orientation);
    LogValue("TumorModeTargetSex=", TumorModeTargetSex);

    Element::HideAll();
    BodyAreaNumber = n;
    synk->LoadBodyArea(n, globalRisk, orientation);
    synk->ChangeBodyArea(n);
    LogValue("BodyAreaNumber=", n);

    // One copy serves all the steps below. The hooks then run outside the hooks' lock, and an
    // owner that changes its hook meanwhile does not affect this run.
    const DocumentHooks hooks = GetDocumentHooks();
    LogBegin("Go Button (Tumor Selected): Form Resetup");
    // A step needs both its form in the slot and its hook filled; if either is missing, that step
    // alone is skipped and the others still run.
    if (TheInfoForm.Get()) {
        const String title = TumorTitle(globalRisk, TumorModeTargetSex);
        if (hooks.setInfoFormTitle) hooks.setInfoFormTitle(title);
        Log("InfoFormTitle='" + title + "'");
        if (hooks.loadInfoHierarchy) hooks.loadInfoHierarchy(n);
        ShowInFront(TheInfoForm);
    }
    if (const ControlPtr key = TheKeyForm.Get()) {
        if (hooks.resetKeyFormDocking) hooks.resetKeyFormDocking();
        // Puts the form's lower edge on the cell's lower edge: a cell height of 900 and a form
        // height of 300 give a top of 600. The height is read after the docking reset, so a size
        // changed by the reset is taken into account.
        key->SetTop(GL::ScaledCellHeight - key->GetHeight());
        key->Show(true);
    }
    ShowInFront(TheOpacityForm);
    if (TheWindowingForm.Get() && hooks.resetWindowHistogram) hooks.resetWindowHistogram();
    LogEnd("Go Button (Tumor Selected): Form Resetup");

    const bool inVR = GetVRWrapper() != nullptr;
    if (inVR && hooks.showVRHierarchy) hooks.showVRHierarchy(n);

    // A capture card shows its overlay only if it has a signal at this moment; a device of another
    // kind shows it regardless, and without a device it is off.
    if (const std::shared_ptr<CaptureBase> device = ActiveCaptureDevice.Get())
        ShowCaptureOverlay = device->GetKind() == CaptureBase::KindCaptureCard ? device->HasSignal() : true;
    else
        ShowCaptureOverlay = false;

    // Lands the click position on a slice with scan data.
    if (const std::shared_ptr<BodyArea> area = synk->GetBodyArea()) {
        area->ResetClickPosition();
        area->PreviousScanSlice();
        area->NextScanSlice();
    }
    if (inVR) SetEnabled3D(true);
    // Set only now because ForwardToScene and OnMouseMove pass events to the scene as soon as it
    // is set, and the body area and click position must be in place by then.
    SceneInput = true;
    platform::SetMouseCursor(platform::kArrowCursor);
}

// Only Yes takes the scene down. No is logged, and every other answer does nothing but restore the
// arrow cursor.
void GLDocument::OnGoHomeAnswer(int answer) {
    if (answer == MessageBoxForm::AnswerYes) {
        Log("User Selected To Go Home");
        // Cleared first, so that the mouse handlers stop forwarding new events while the scene is
        // taken down.
        SceneInput = false;
        Element::HideAll();
        Element::ClearHighlights(true);
        Element::ClearSelection();
        // Has to come before the selection and search forms are shown, or it would hide them
        // again.
        HideAllChildren();
        const DocumentHooks hooks = GetDocumentHooks();
        if (TheInfoForm.Get()) {
            if (hooks.resetInfoHierarchy) hooks.resetInfoHierarchy();
            if (hooks.setInfoFormTitle) hooks.setInfoFormTitle(String());
        }
        if (TheBodyAreaSelectionForm.Get()) {
            ShowInFront(TheBodyAreaSelectionForm);
            if (hooks.resetBodyAreaSelection) hooks.resetBodyAreaSelection();
        }
        ShowInFront(TheSearchForm);
        HideForm(TheAreaOfInterestForm);
        if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get()) synk->ChangeBodyArea(-1);
        HideForm(TheWindowingForm);
        HideForm(TheDrillForm);
        BodyAreaNumber = 0;
        GlobalRiskUID = 0;
        // With -1 here CenterOnTarget returns at once, until a new target is chosen.
        TumorModeTargetUID = -1;
        TumorModeDataOrientation = -1;
        TumorModeTargetSex = -1;
    } else if (answer == MessageBoxForm::AnswerNo) {
        Log("User Canceled Going Home");
    }
    platform::SetMouseCursor(platform::kArrowCursor);
}

// The VRMirror test makes repeated calls harmless to the visibility stack: one push on entering is
// matched by the one pop in LeaveVRMode.
void GLDocument::EnterVRMode() {
    if (VRMirror) return;
    Log("Entering VR Mode");
    // The visibility is saved before the children are hidden; in the other order the saved state
    // would be the hidden one, and leaving the mode would bring nothing back.
    PushVisibility();
    HideAllChildren();
    VRMirror = true;
}

void GLDocument::LeaveVRMode() {
    if (!VRMirror) return;
    Log("Resuming Normal Mode");
    PopVisibility();
    VRMirror = false;
}

// Each call pushes one visibility level and ResumeNormalMode pops one, so the two have to be
// called in pairs.
void GLDocument::EnterCaptureMode() {
    Log("Entering Capture Mode");
    PushVisibility();
    HideAllChildren();
    // Shown after HideAllChildren, since this form is a child of the document as well and would be
    // hidden with the rest. Its callback is the way back to normal mode.
    ShowInFront(TheCaptureModeForm);
    if (TheDataSynk.Get()) SetEnabled3D(false);
    CaptureMode = true;
}

void GLDocument::ResumeNormalMode() {
    Log("Resuming Normal Mode");
    CaptureMode = false;
    PopVisibility();
}

// Targets of 0 and below count as none, which covers the -1 that going home leaves behind.
void GLDocument::CenterOnTarget() {
    const std::int32_t target = TumorModeTargetUID;
    if (target <= 0) return;
    if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get())
        if (const std::shared_ptr<BodyArea> area = synk->GetBodyArea()) area->GoToElement(target);
}
