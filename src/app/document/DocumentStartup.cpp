// The document's start-up chain: Initialize makes the standard and capture
// forms and shows the agreement, which starts the storage server; the
// answer, delivered by the agreement form as a render task, makes the scene
// controller and the tool forms (DocumentForms.cpp).
#include "app/document/AreaOfInterestFormRow.h"
#include "app/document/AutoRegistrationFormRow.h"
#include "app/document/BillboardAlignFormRow.h"
#include "app/document/BodyAreaSelectionRow.h"
#include "app/document/BodyAreaTextureRow.h"
#include "app/document/EULAForm.h"
#include "app/document/FilterFormRow.h"
#include "app/document/FormGlobals.h"
#include "app/document/GLDocument.h"
#include "app/document/DiagnosticFormRow.h"
#include "app/document/DisplacementFormRow.h"
#include "app/document/DrawToolsFormRow.h"
#include "app/document/DrillFormRow.h"
#include "app/document/ProximityFormRow.h"
#include "app/document/HTMLFormRow.h"
#include "app/document/InfoFormRow.h"
#include "app/document/SearchFormRow.h"
#include "app/document/SmudgeFormRow.h"
#include "app/document/StandInForms.h"
#include "app/document/SymmetryFormRow.h"
#include "app/document/KeyAlignFormRow.h"
#include "app/document/KeyFormRow.h"
#include "app/document/MiddleManFormRow.h"
#include "app/document/OpacityFormRow.h"
#include "app/document/OverlayImportFormRow.h"
#include "app/document/PACSPatientFormRow.h"
#include "app/document/PresentationFormRow.h"
#include "app/document/RecorderFormRow.h"
#include "app/document/TextureMaskFormRow.h"
#include "app/document/VolumeFormRows.h"
#include "app/document/VRControlFormRow.h"
#include "app/state/AppState.h"
#include "capture/forms/CaptureForm.h"
#include "capture/forms/CaptureModeForm.h"
#include "foundation/files/Resource.h"
#include "foundation/files/File.h"
#include "gl/view/Viewport.h"
#include "gl/window/MainWindow.h"
#include "platform/window/GLWindow.h"
#include "gui/colour/ColorForm.h"
#include "gui/config/ConfigFormsInstall.h"
#include "gui/fbopreview/FBOPreviewForm.h"
#include "gui/files/FileFormsInstall.h"
#include "gui/shadereditor/ShaderEditorsInstall.h"
#include "gui/textureviewer/TextureViewerForm.h"
#include "import/server/StoreSCP.h"
#include "platform/input/Cursors.h"

namespace {

constexpr int kAgreementText = 135;

}  // namespace

// Runs in a fixed order: the render context, the form makers, the base class's set-up, the two
// capture forms and finally the agreement. The tool forms do not exist when it returns; they
// follow from CreateForms once the agreement is answered.
void GLDocument::Initialize() {
    platform::SetMouseCursor(platform::kWaitCursor);
    // Skipped while there is no window; otherwise the context is made current on this thread
    // before the base set-up and the forms that follow.
    if (GL::Window) static_cast<void>(GL::Window->MakeRenderContextCurrent());
    // The standard forms of the components above the root register their
    // makers first, so the root makes them in their places.
    InstallFileForms();
    InstallColorForm();
    InstallConfigForms();
    InstallFBOPreviewForm();
    InstallTextureViewerForm();
    InstallShaderEditorForms();
    InstallVolumeForms();
    InstallSearchForm();
    InstallKeyAlignForm();
    InstallKeyForm();
    InstallDrawToolsForm();
    InstallAreaOfInterestForm();
    InstallDrillForm();
    InstallProximityForm();
    InstallDisplacementForm();
    InstallSmudgeForm();
    InstallAutoRegistrationForm();
    InstallTextureMaskForm();
    InstallSymmetryForm();
    InstallBillboardAlignForm();
    InstallMiddleManForm();
    InstallOverlayImportForm();
    InstallPresentationForm();
    InstallOpacityForm();
    InstallStandInForms();
    InstallBodyAreaSelectionForm();
    InstallBodyAreaTextureForm();
    InstallHTMLForm();
    InstallInfoForm();
    InstallDiagnosticForm();
    InstallFilterForm();
    InstallPACSPatientForm();
    InstallRecorderForm();
    InstallVRControlForm();
    // The base class's set-up makes the standard forms, so a maker registered after this call
    // would come too late for them.
    HeadControl::Initialize();
    ProbeCaptureDevices();

    const int guiHeight = GL::ScaledCellHeight;
    const ControlPtr captureForm = std::make_shared<CaptureForm>("CaptureForm", 0, 0, 250, 100);
    TheCaptureForm.Set(captureForm);
    // Its lower edge on the GUI screen's lower edge.
    captureForm->SetTop(guiHeight - captureForm->GetBottom());
    AddChild(captureForm);
    // The callback looks the document up when it runs and does nothing if there is none, so the
    // form keeps no pointer to its own parent.
    const ControlPtr captureModeForm = std::make_shared<CaptureModeForm>("CaptureModeForm", 150, 150, 45, 20, [] {
        if (const std::shared_ptr<GLDocument> document = GetDocument()) document->ResumeNormalMode();
    });
    TheCaptureModeForm.Set(captureModeForm);
    AddChild(captureModeForm);

    ShowAgreement();
    platform::SetMouseCursor(platform::kArrowCursor);
}

// Needs PrimaryDocument to be set and does nothing without it, so then neither the storage server
// nor AfterStartup is started from here. The form is made once and taken from its slot on later
// calls.
void GLDocument::ShowAgreement() {
    const std::shared_ptr<GLDocument> document = PrimaryDocument;
    if (!document) return;
    platform::SetMouseCursor(platform::kWaitCursor);
    std::shared_ptr<EULAForm> form = TheEULAForm.Get();
    if (!form) {
        const int guiWidth = GL::ScaledCellWidth, guiHeight = GL::ScaledCellHeight;
        // The arguments are top, left, width and height. An eighth is left free on each side,
        // which centres the form: a GUI of 1600 by 800 gives top 100, left 200, width 1200 and
        // height 600.
        form = std::make_shared<EULAForm>("EULAForm", guiHeight / 8, guiWidth / 8, guiWidth * 3 / 4,
                                          guiHeight * 3 / 4);
        TheEULAForm.Set(form);
    }
    // Carriage returns are erased because SetText leaves that to its caller. The callback owns a
    // share of the document, which stays alive as long as the form keeps the callback.
    form->SetText(LoadTextResource(kAgreementText).EraseAll("\r"),
                  [document](int answer) { document->CreateForms(answer); });
    // A form reused from the slot may be a child already and must not be added twice.
    if (!HasChild(form)) AddChild(form);

    // The server starts while the agreement is still open and does not wait for the answer. Its
    // settings are loaded before StartServer, so that it starts with them.
    if (!StorageServerDisabled) {
        StoreSCP::LoadSettings(WorkingDirectory + "\\SCPSettings.xml");
        StoreServer->StartServer();
        StoreServer->FileReceived.connect(&GLDocument::OnFileReceived);
    }
    // Runs whether or not the storage server is disabled.
    AfterStartup();
    platform::SetMouseCursor(platform::kArrowCursor);
}
