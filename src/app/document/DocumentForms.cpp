// The answer to the agreement: on acceptance the scene controller and the
// tool forms of the start-up table, placed, wired to the document's and the
// scene's signals, and F1-F12 given to the presentation form.
#include <algorithm>
#include <array>
#include <vector>

#include "anatomy/scene/DataSynk.h"
#include "app/document/FormGlobals.h"
#include "app/document/FormMakers.h"
#include "app/document/SceneHookFill.h"
#include "app/document/GLDocument.h"
#include "app/document/VRControlFormRow.h"
#include "app/state/AppState.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/Viewport.h"
#include "gui/keys/HotkeyManager.h"
#include "platform/input/Cursors.h"
#include "platform/input/VirtualKeys.h"
#include "tools/presets/ReviewList.h"
#include "vr/runtime/VRWrapper.h"

namespace {

using ControlPtr = Control::ControlPtr;

// A row's rectangle, GUI units relative to the document.
struct Place {
    int top, left, width, height;
};

// What the document does right after a row's place in the table, whether
// or not the row's form was made.
enum class After {
    Nothing,
    PostDroppedFiles,    // the overlay import's listener of dropped files
    TrackDroppedFiles,   // the presentation form's listener of dropped files
    PresentationKeys,    // F1-F12 to the presentation form
    Centre,              // centred on the GUI screen
    ShowAtOnce,          // shown and brought to the front
    InformationHeight,   // the information form's height to H - 125
    HideAtOnce,          // hidden through Hide
    HiddenFlag,          // its hidden flag set at once
    MoveBelowSearchBar,  // the search bar hidden, forms moved below it
    DrawToolsBelowSearchBar,
    PatientBrowser,      // also the import area's pointer to the browser
};

struct Row {
    const char* name;
    ControlSlot* slot;
    Place (*place)(int W, int H);
    After after;
    bool onlyInVR = false;
};

// A form's bound, or the one its table row gives while it was not made.
int BoundOr(ControlSlot& slot, int (Control::*bound)(), int fallback) {
    const ControlPtr form = slot.Get();
    return form ? ((*form).*bound)() : fallback;
}

// The area-of-interest form's table rectangle: top 110, left 138, 40 x 40.
int AreaOfInterestBottom() { return BoundOr(TheAreaOfInterestForm, &Control::GetBottom, 110 + 40); }
int AreaOfInterestLeft() { return BoundOr(TheAreaOfInterestForm, &Control::GetLeft, 138); }
// The information form's table width.
int InformationWidth() { return BoundOr(TheInfoForm, &Control::GetWidth, 500); }

using enum After;
const std::array<Row, 30> kRows{{
    {"LightingForm", &TheLightingForm, [](int, int) { return Place{350, 350, 400, 100}; }, Nothing},
    {"OverlayImportForm", &TheOverlayImportForm, [](int, int) { return Place{200, 200, 300, 300}; },
     PostDroppedFiles},
    {"WindowForm", &TheWindowingForm, [](int, int) { return Place{150, 150, 600, 500}; }, Nothing},
    {"KeyForm", &TheKeyForm, [](int, int H) { return Place{H - 200, 0, 640, 350}; }, Nothing},
    {"PresentationForm", &ThePresentationForm, [](int, int) { return Place{130, 0, 400, 100}; },
     TrackDroppedFiles},
    {"RecorderForm", &TheRecorderForm, [](int W, int) { return Place{130, W / 2 - 150, 400, 50}; },
     PresentationKeys},
    {"KeyAlignForm", &TheKeyAlignForm, [](int W, int H) { return Place{10, 10, W - 20, H - 20}; }, Nothing},
    {"BodyAreaSelectionForm", &TheBodyAreaSelectionForm,
     [](int W, int) { return Place{0, 0, std::min(W - 200, 900), 400}; }, Centre},
    {"MiddleManForm", &TheMiddleManForm, [](int, int) { return Place{100, 445, 768, 90}; }, Nothing},
    {"DrawToolsForm", &TheDrawToolsForm, [](int, int) { return Place{100, 10, 350, 0}; }, Nothing},
    {"VRControlForm", &TheVRControlForm, [](int, int) { return Place{175, 500, 500, 400}; }, ShowAtOnce, true},
    {"HTMLForm", &TheHTMLForm, [](int W, int H) { return Place{110, 10, W / 2, H - 250}; }, Nothing},
    {"InfoForm", &TheInfoForm, [](int W, int H) { return Place{125, W - 500, 500, H - 225}; }, Nothing},
    {"AreaOfInterestForm", &TheAreaOfInterestForm, [](int, int) { return Place{110, 138, 40, 40}; }, Nothing},
    {"DiagnosticForm", &TheDiagnosticForm,
     [](int, int H) {
         const int bottom = AreaOfInterestBottom();
         return Place{bottom + 10, AreaOfInterestLeft(), 600, H - bottom - 60};
     },
     InformationHeight},
    {"DrillForm", &TheDrillForm, [](int W, int H) { return Place{H / 2 - 200, W / 2 - 200, 100, 100}; }, Nothing},
    {"ProximityForm", &TheProximityForm, [](int W, int H) { return Place{H / 2 - 400, W / 2 - 400, 600, 600}; },
     Nothing},
    {"DisplacementForm", &TheDisplacementForm, [](int, int H) { return Place{H / 2, 100, 400, 100}; }, Nothing},
    // At the window's left edge, beside the scene's body: the tool works by
    // dragging over the body, which a form over its middle would hide.
    {"SmudgeForm", &TheSmudgeForm, [](int, int H) { return Place{H / 2, 10, 400, 100}; }, Nothing},
    {"TextureMaskForm", &TheTextureMaskForm, [](int, int H) { return Place{H / 2, 600, 600, 100}; }, Nothing},
    {"SymmetryForm", &TheSymmetryForm, [](int, int H) { return Place{H / 2, 600, 400, 100}; }, Nothing},
    {"BillboardAlignForm", &TheBillboardAlignForm,
     [](int W, int H) { return Place{H / 2 - 256, W / 2 - 256, 512, 512}; }, Nothing},
    {"OpacityForm", &TheOpacityForm, [](int W, int H) { return Place{H - 215, W - InformationWidth() - 400, 400, 100}; },
     Nothing},
    {"VolumeForm", &TheVolumeForm, [](int, int H) { return Place{0, 0, H - 120, H - 120}; }, HideAtOnce},
    {"AutoRegistrationForm", &TheAutoRegistrationForm,
     [](int, int H) { return Place{0, 0, H / 2 + 80, H / 2 + 80}; }, Nothing},
    // Made from its name, top and left only.
    {"FilterName", &TheFilterForm, [](int, int H) { return Place{H / 2, H / 2, 0, 0}; }, HiddenFlag},
    {"PACSPreviewForm", &ThePACSPatientForm, [](int W, int H) { return Place{100, (W - 1020) / 2, 1020, H - 200}; },
     PatientBrowser},
    {"SearchForm", &TheSearchForm, [](int W, int) { return Place{0, 0, W, 20}; }, MoveBelowSearchBar},
    {"BodyAreaTextureForm", &TheBodyAreaTextureForm,
     [](int, int) { return Place{AreaOfInterestBottom() + 10, 0, 512, 512}; }, DrawToolsBelowSearchBar},
    {"VolumeStatisticsForm", &TheVolumeStatisticsForm, [](int, int) { return Place{50, 50, 512, 512}; }, Nothing},
}};

void AfterRow(GLDocument& document, After step, const ControlPtr& form, const FormRowHooks& hooks, int guiHeight) {
    switch (step) {
    case PostDroppedFiles:
        // One picture per import: a drop of several files loads the first
        // that no other import takes, so a mesh or a review list never
        // reaches the picture loader (nor its refusal line).
        if (form && hooks.importFile)
            document.FilesDropped.connect([finish = hooks.importFile](const std::vector<String>& paths) {
                const auto picture = std::find_if(paths.begin(), paths.end(), [](const String& path) {
                    return !GLDocument::IsMeshFileName(path) && !IsReviewListPath(path);
                });
                if (picture == paths.end()) return;
                RenderTaskQueue::Post([finish, path = *picture] { finish(path); }, "OverlayImportForm::FinishImportFile");
            });
        break;
    case TrackDroppedFiles:
        if (form && hooks.filesDropped)
            document.FilesDropped.connect(decltype(document.FilesDropped)::slot_type(hooks.filesDropped).track_foreign(form));
        break;
    case PresentationKeys:
        if (const FormRowHooks presentation = FindFormRow("PresentationForm");
            ThePresentationForm.Get() && presentation.hotkey) {
            for (int key = platform::VK_F1; key < platform::VK_F1 + 12; ++key)
                HotkeyManager::Instance()->Register(key, false, false, false, presentation.hotkey);
        }
        break;
    case Centre:
        if (form) {
            form->SetTop((guiHeight - form->GetHeight()) / 2);
            form->SetLeft((GL::ScaledCellWidth - form->GetWidth()) / 2);
        }
        break;
    case ShowAtOnce:
        if (form) form->Show(true);
        break;
    case InformationHeight:
        if (const ControlPtr information = TheInfoForm.Get()) {
            information->SetHeight(guiHeight - 125);
            information->Relayout();
        }
        break;
    case HideAtOnce:
        if (form) form->Hide();
        break;
    case HiddenFlag:
        if (form) form->hidden = true;
        break;
    case MoveBelowSearchBar:
        if (form) {
            form->Hide();
            const int below = form->GetBottom() + 10;
            for (ControlSlot* moved :
                 {&TheDisplacementForm, &TheAreaOfInterestForm, &TheHTMLForm, &TheInfoForm, &ThePACSPatientForm})
                if (const ControlPtr other = moved->Get()) other->SetTop(below);
        }
        break;
    case DrawToolsBelowSearchBar:
        if (const ControlPtr search = TheSearchForm.Get())
            if (const ControlPtr drawTools = TheDrawToolsForm.Get()) drawTools->SetTop(search->GetBottom() + 10);
        break;
    case PatientBrowser:
        if (form) PatientBrowserSlot.Set(form);
        break;
    case Nothing:
        break;
    }
}

void MakeFormRows(GLDocument& document) {
    const int W = GL::ScaledCellWidth, H = GL::ScaledCellHeight;
    for (const Row& row : kRows) {
        const FormRowHooks hooks = FindFormRow(row.name);
        ControlPtr form;
        if (hooks.make && (!row.onlyInVR || GetVRWrapper())) {
            const Place place = row.place(W, H);
            form = hooks.make(row.name, place.top, place.left, place.width, place.height);
        }
        if (form) {
            row.slot->Set(form);
            document.AddChild(form);
        }
        AfterRow(document, row.after, form, hooks, H);
    }

    // Shown last: the body-area choice without coming to the front, the
    // search bar in front. In VR the control form is shown at once and would
    // lie over the choice the user must make first: the choice then comes
    // in front of it.
    if (const ControlPtr selection = TheBodyAreaSelectionForm.Get()) {
        selection->SetHidden(false);
        if (const ControlPtr vrForm = TheVRControlForm.Get(); vrForm && !vrForm->IsHidden()) selection->Show(true);
    }
    if (const ControlPtr search = TheSearchForm.Get()) search->Show(true);
    SyncVRToolBarToggle();
}

}  // namespace

void GLDocument::CreateForms(int answer) {
    if (answer == 4) {
        Log("User accepted the terms of the agreement");
    } else if (answer == 5) {
        Log("User declined the terms of the agreement");
        AppRunning = false;
        return;
    }
    platform::SetMouseCursor(platform::kWaitCursor);
    if (!PrimaryDocument) return;

    if (!TheDataSynk.Get()) {
        Log("Make Synk");
        const auto synk = std::make_shared<DataSynk>();
        TheDataSynk.Set(synk);
        backgroundControl.Set(synk);
        MakeFormRows(*this);
        FillSceneHooks();
    }

    if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get())
        if (const auto connect = GetToolConnections()) connect(*synk);
    // After the overlay and presentation listeners of the form rows; once,
    // so a second pass never imports a drop twice.
    if (!meshImportConnected_) {
        FilesDropped.connect(&GLDocument::ImportMeshFiles);
        meshImportConnected_ = true;
    }
    OnFormsCreated();
    platform::SetMouseCursor(platform::kArrowCursor);
}

void GLDocument::OnFormsCreated() {}

