/*
 * Scans a picked folder into a new tree of patients and drops the tree shown before. A click
 * starts the folder dialog, whose completion runs the scan on the dialog's own thread, so the scan
 * may block without holding up input. The tree lives in FolderPatientsSlot, not in the panel, and
 * the scan asks the slot again for each file. A second thread releases the old tree, ordered
 * against the swap by two semaphores. Panels come from Create, which wires up the callbacks once a
 * shared pointer exists.
 */
#include "import/browser/ImportPatientSelectionForm.h"

#include <mutex>

#include "foundation/logging/Log.h"
#include "foundation/threads/Semaphore.h"
#include "foundation/threads/WorkerThreads.h"
#include "gui/controls/ControlLifetime.h"
#include "gui/controls/TreeState.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "import/browser/BrowserPanelParts.h"
#include "import/scan/DicomFileFiling.h"
#include "import/tree/PatientTrees.h"
#include "platform/dialogs/OpenFolderDialog.h"

namespace {

std::mutex filingHookLock;
std::function<void()> filingHook;  // guarded by filingHookLock

// The hook is copied under the lock and called after it is let go, so a hook may itself call
// SetFilingHook without locking the mutex twice.
void RunFilingHook() {
    std::function<void()> hook;
    {
        std::lock_guard hold(filingHookLock);
        hook = filingHook;
    }
    if (hook) hook();
}

}  // namespace

// An empty function switches the hook off, as RunFilingHook tests it before the call.
void ImportPatientSelectionForm::SetFilingHook(std::function<void()> hook) {
    std::lock_guard hold(filingHookLock);
    filingHook = std::move(hook);
}

ImportPatientSelectionForm::ImportPatientSelectionForm(String formName, int topValue, int leftValue, int widthValue,
                                                       int heightValue)
    : PatientSelectionForm(std::move(formName), topValue, leftValue, widthValue, heightValue) {
    // The panel gets a menu of its own; the list keeps the first, and both
    // items clear.
    contextMenu = MakeClearMenu();

    progressForm = MakeFileProgressForm(progressLifetime);
    labelPatients = std::make_shared<Label>("LabelPatients", 0, 0, 0,
                                            "Please select a patient to view (loaded from a disk):", Label::AlignLeft);
    loadPatients = MakePanelButton("LoadPatients", DiscPicture, "Disc");
    buttonClear = MakePanelButton("ButtonClear", ClearPicture, "Clear");
    content = MakeHeadedListLayout(labelPatients, loadPatients, buttonClear, scrollPatients);
    // No shared pointer owns the panel yet; the layout only adds its
    // children to it and keeps no pointer, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
}

// Defined here because the header just forward-declares ControlLifetime, and the unique_ptr member
// needs the complete type to delete it.
ImportPatientSelectionForm::~ImportPatientSelectionForm() = default;

std::shared_ptr<ImportPatientSelectionForm> ImportPatientSelectionForm::Create(String formName, int topValue,
                                                                               int leftValue, int widthValue,
                                                                               int heightValue) {
    auto panel = std::make_shared<ImportPatientSelectionForm>(std::move(formName), topValue, leftValue, widthValue,
                                                              heightValue);
    // The dialog and the buttons are members of the panel; a shared pointer in their callbacks
    // would form a cycle and keep the panel alive for good.
    const std::weak_ptr<ImportPatientSelectionForm> weak = panel;
    panel->folderDialog = std::make_shared<OpenFolderDialog>([weak](String folder) {
        if (const auto self = weak.lock()) self->OnFolderChosen(folder);
    });
    panel->loadPatients->click.connect([weak](auto&&...) {
        if (const auto self = weak.lock()) self->OnLoadClicked();
    });
    panel->buttonClear->click.connect([weak](auto&&...) {
        if (const auto self = weak.lock()) self->ClearPatients();
    });
    panel->ConnectDirectory();
    return panel;
}

DicomDirectory::Pointer ImportPatientSelectionForm::GetDirectory() { return FolderPatientsSlot.Get(); }

void ImportPatientSelectionForm::SetDirectory(DicomDirectory::Pointer directory) {
    FolderPatientsSlot.Set(std::move(directory));
}

void ImportPatientSelectionForm::OnUpdate() {
    loadPatients->disabled = folderDialog && folderDialog->IsOpen();
}

void ImportPatientSelectionForm::OnLoadClicked() {
    if (!folderDialog || folderDialog->IsOpen()) return;
    folderDialog->Start();
    // Disabled at once rather than at the next OnUpdate, which then derives the same state from
    // the dialog.
    loadPatients->disabled = true;
}

void ImportPatientSelectionForm::OnFolderChosen(const String& folder) { ProcessFolderThread(folder); }

void ImportPatientSelectionForm::ProcessFolderThread(const String& folder) {
    loadPatients->disabled = true;
    progressForm->ResetProgress();
    Log("Creating new Directory");
    OnPatientAdded(nullptr);
    DisconnectDirectory();
    // A pointer to a pointer, so that this function and the task share one holder: the reset in
    // the task empties it for both, and no copy here keeps the old tree alive.
    auto kept = std::make_shared<DicomDirectory::Pointer>(FolderPatientsSlot.Get());
    auto a = std::make_shared<Semaphore>(0);
    auto b = std::make_shared<Semaphore>(0);
    const auto self = std::static_pointer_cast<ImportPatientSelectionForm>(shared_from_this());
    RunAsync("ImportPatientSelectionForm::ProcessFolderThread", [self, kept, a, b] {
        a->Wait(-1);
        // The old tree goes here when nothing else holds it.
        kept->reset();
        b->Release();
        // This can run while the scan goes on; OnUpdate disables the button again as long as the
        // dialog reports itself open.
        self->loadPatients->disabled = false;
    });
    // The new tree is in the slot and connected before the first file is filed, so no patient is
    // added unheard. Only then is the task let past its wait on a.
    SetDirectory(std::make_shared<DicomDirectory>());
    ConnectDirectory();
    a->Release();
    {
        const RowsPlacedAside aside(*this);
        // Each file goes to the slot's tree of its moment: after a "Clear"
        // the rest of the folder lands in the tree that replaced this scan's.
        FileDicomFolder(
            [] {
                // Called before the slot is read, so a hook that replaces the tree affects the
                // very file about to be filed.
                RunFilingHook();
                return FolderPatientsSlot.Get();
            },
            folder + "\\", true);
    }
    Log("Added Directories");
    progressForm->Hide();
    // A drop that finished during the scan has already raised the count of b to 1, so the wait
    // passes at once; otherwise it lasts until the old tree is let go.
    b->Wait(-1);
}

bool ImportPatientSelectionForm::TryDicomFile(const String& path) {
    // The local pointer keeps the tree alive during filing even if the slot is given another. An
    // empty slot gives false, like a file that could not be filed.
    const DicomDirectory::Pointer directory = FolderPatientsSlot.Get();
    return directory && FileDicomPath(*directory, path);
}
