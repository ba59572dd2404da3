/*
 * Lists the volume files of a picked folder as one row and replaces the tab's directory on each
 * scan or clear. Scan, clear and destructor all go through ReplaceDirectory, which puts in an
 * empty directory and has a second thread free the old one. Rows come from the directory's signal
 * through OnCollectionAdded, and the same method, given no collection, empties the list. The
 * form's lock is held just long enough to copy or exchange a pointer or connection; freeing,
 * connecting and disconnecting happen outside it.
 */
#include "import/browser/NiftiSelectionForm.h"

#include <utility>
#include <vector>

#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/Semaphore.h"
#include "foundation/threads/WorkerThreads.h"
#include "gui/controls/ControlLifetime.h"
#include "gui/controls/TreeState.h"
#include "gui/groups/ControlGroup.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/PictureButtons.h"
#include "import/browser/BrowserPanelParts.h"
#include "import/nifti/VolumeFileCollection.h"
#include "import/nifti/VolumeFileReaders.h"
#include "import/niftiforms/NiftiImport.h"
#include "import/niftiforms/NiftiPatientSummary.h"
#include "import/studies/StudyTaskParts.h"
#include "import/studies/SubtreeKeeper.h"
#include "platform/dialogs/OpenFolderDialog.h"

// The reference volume is read once, on the constructing thread, and the result decides whether
// the tab gets its "MNI 152" button. The first directory is empty and has no listener until Create
// connects it.
NiftiSelectionForm::NiftiSelectionForm(String formName, int topValue, int leftValue, int widthValue,
                                       int heightValue)
    : Panel(std::move(formName), topValue, leftValue, widthValue, heightValue),
      listPatients(std::make_shared<VerticalControlGroup>("ListPatients", 0, 0, 300, 200, true)),
      scrollPatients(std::make_shared<ScrollingControl>("ScrollPatients", 0, 0, 300, 200)),
      referenceFile(ReadNiftiImage(WorkingDirectory + ReferencePath)),
      directory(std::make_shared<NiftiDirectory>()) {
    contextMenu = MakeClearMenu();
    listPatients->contextMenu = MakeClearMenu();
    scrollPatients->SetContent(listPatients);
    progressForm = MakeFileProgressForm(progressLifetime);
    labelPatients = std::make_shared<Label>("LabelPatients", 0, 0, 0,
                                            "Please select a NiFTi image to view (loaded from a disk):",
                                            Label::AlignLeft);
    std::vector<ControlPtr> buttons;
    // Without the reference volume loadMNI stays empty, which is why Create tests it before
    // connecting, and the row of buttons starts with "Disc".
    if (referenceFile) {
        loadMNI = MakePanelButton("LoadMNI", ReferencePicture, "MNI 152");
        loadMNI->SetTooltip("Loads the MNI 152 Reference dataset into the Velkora software.");
        buttons.push_back(loadMNI);
    }
    loadPatients = MakePanelButton("LoadPatients", DiscPicture, "Disc");
    buttonClear = MakePanelButton("ButtonClear", ClearPicture, "Clear");
    buttons.push_back(loadPatients);
    buttons.push_back(buttonClear);
    content = MakeHeadedListLayout(labelPatients, buttons, scrollPatients);
    // No shared pointer owns the panel yet; the layout only adds its
    // children to it and keeps no pointer, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
}

NiftiSelectionForm::~NiftiSelectionForm() {
    // No shared pointer to the panel is left: the dropping thread is only
    // handed the directory, and the list goes with the panel.
    Log("Clearing Loaded Collections");
    DisconnectDirectory();
    // No callbacks are passed, since none could hold a shared pointer to a panel already in
    // destruction. For the same reason ReplaceDirectory skips ConnectDirectory here: its
    // shared_from_this would throw.
    ReplaceDirectory("NiftiSelectionForm::DoClearImages", {});
}

std::shared_ptr<NiftiSelectionForm> NiftiSelectionForm::Create(String formName, int topValue, int leftValue,
                                                               int widthValue, int heightValue) {
    auto panel =
        std::make_shared<NiftiSelectionForm>(std::move(formName), topValue, leftValue, widthValue, heightValue);
    const std::weak_ptr<NiftiSelectionForm> weak = panel;
    panel->folderDialog = std::make_shared<OpenFolderDialog>([weak](String folder) {
        if (const auto self = weak.lock()) self->OnFolderChosen(folder);
    });
    panel->loadPatients->click.connect([weak](auto&&...) {
        if (const auto self = weak.lock()) self->OnLoadPatients();
    });
    panel->buttonClear->click.connect([weak](auto&&...) {
        if (const auto self = weak.lock()) self->ClearImages();
    });
    if (panel->loadMNI)
        panel->loadMNI->click.connect([weak](auto&&...) {
            if (const auto self = weak.lock()) self->OnLoadMNI();
        });
    // Comes after make_shared has returned, because ConnectDirectory calls shared_from_this, which
    // throws in the constructor.
    panel->ConnectDirectory();
    return panel;
}

std::shared_ptr<Menu> NiftiSelectionForm::MakeClearMenu() {
    auto menu = std::make_shared<Menu>();
    // The menu lives in the panel (or its list), so it never outlives it.
    menu->AddItem("Clear Patients", [this] { ClearImages(); });
    return menu;
}

// Returns a copy taken under the lock, so the caller's directory stays alive even if another
// thread replaces it meanwhile.
NiftiDirectory::Pointer NiftiSelectionForm::GetDirectory() const {
    std::lock_guard hold(formLock);
    return directory;
}

void NiftiSelectionForm::SetDirectory(NiftiDirectory::Pointer replacement) {
    // Declared outside the locked block so that it outlives the lock: freeing a directory's
    // volumes under formLock would hold up other callers of GetDirectory.
    NiftiDirectory::Pointer old;
    {
        std::lock_guard hold(formLock);
        old = std::exchange(directory, std::move(replacement));
    }
    // Released here, outside the lock, should this be the last holder.
}

// The stored connection is exchanged for an empty one, so a second call disconnects nothing and
// does no harm.
void NiftiSelectionForm::DisconnectDirectory() {
    boost::signals2::connection old;
    {
        std::lock_guard hold(formLock);
        old = std::exchange(connection, {});
    }
    old.disconnect();
}

// The new connection is made first and the one it replaces is cut last, both outside the lock.
// With no current directory, made stays empty and the call merely disconnects. The slot holds the
// panel weakly, as someone else may keep the directory beyond the panel's life.
void NiftiSelectionForm::ConnectDirectory() {
    const NiftiDirectory::Pointer current = GetDirectory();
    boost::signals2::connection made;
    if (current) {
        const std::weak_ptr<NiftiSelectionForm> weak = std::static_pointer_cast<NiftiSelectionForm>(shared_from_this());
        made = current->CollectionAdded.connect([weak](const NiftiCollection::Pointer& collection) {
            if (const std::shared_ptr<NiftiSelectionForm> self = weak.lock()) self->OnCollectionAdded(collection);
        });
    }
    boost::signals2::connection old;
    {
        std::lock_guard hold(formLock);
        old = std::exchange(connection, made);
    }
    old.disconnect();
}

void NiftiSelectionForm::OnUpdate() { loadPatients->disabled = folderDialog && folderDialog->IsOpen(); }

void NiftiSelectionForm::OnLoadPatients() {
    if (!folderDialog || folderDialog->IsOpen()) return;
    folderDialog->Start();
    loadPatients->disabled = true;
}

void NiftiSelectionForm::OnLoadMNI() {
    if (referenceFile) NiftiImport::AskImportMode(referenceFile);
}

void NiftiSelectionForm::OnFolderChosen(const String& folder) { ProcessFolder(folder); }

// The order is: the task starts and waits on a; this thread swaps the directory and releases a;
// the task drops the old directory and releases b; this thread, done with meanwhile, passes its
// wait on b. The drop thus runs beside meanwhile but has ended before this returns.
void NiftiSelectionForm::ReplaceDirectory(const char* threadName, const DirectorySwap& swap) {
    // The holder is the old directory's last owner once the new one is in:
    // the second thread drops it, and with it every volume it holds.
    auto kept = std::make_shared<NiftiDirectory::Pointer>(GetDirectory());
    auto a = std::make_shared<Semaphore>(0);
    auto b = std::make_shared<Semaphore>(0);
    // beforeDrop and afterDrop are copied into the task, because afterDrop runs after b is
    // released, when the caller's swap may be gone. meanwhile needs no copy: it runs on this
    // thread.
    RunAsync(threadName, [kept, a, b, beforeDrop = swap.beforeDrop, afterDrop = swap.afterDrop] {
        a->Wait(-1);
        if (beforeDrop) beforeDrop();
        kept->reset();
        b->Release();
        if (afterDrop) afterDrop();
    });
    // kept still holds the old directory, so taking it out of the member does not free it on this
    // thread.
    SetDirectory(std::make_shared<NiftiDirectory>());
    // A panel being destroyed follows no directory any more.
    if (!weak_from_this().expired()) ConnectDirectory();
    a->Release();
    if (swap.meanwhile) swap.meanwhile();
    b->Wait(-1);
}

// The row appears at the end, not file by file: the collection joins the directory once the whole
// folder has been read.
void NiftiSelectionForm::ProcessFolder(const String& folder) {
    loadPatients->disabled = true;
    progressForm->ResetProgress();
    progressForm->Show(true);
    Log("Creating new Directory");
    OnCollectionAdded(nullptr);
    DisconnectDirectory();
    const auto self = std::static_pointer_cast<NiftiSelectionForm>(shared_from_this());
    // afterDrop may run after this function has returned, so it holds the panel by shared pointer.
    // meanwhile has finished before ReplaceDirectory returns and may borrow this and folder.
    DirectorySwap swap;
    swap.afterDrop = [self] { self->loadPatients->disabled = false; };
    // The old directory's volumes are freed while this thread scans.
    swap.meanwhile = [this, &folder] {
        auto collection = std::make_shared<NiftiCollection>();
        collection->SetName(folder);
        AddVolumeFolderToCollection(*collection, folder);
        // A folder with 0 readable volumes adds no collection, so the list stays empty and the
        // user gets the message instead.
        if (collection->GetFileCount() > 0) {
            // The directory is fetched again after the scan: if a clear replaced it meanwhile, the
            // collection goes into the newer one.
            if (const NiftiDirectory::Pointer current = GetDirectory()) current->AddCollection(collection);
        } else {
            studytask::Tell("Nifti Load Error", "Unable to find any suitable NiFTi files to load.");
        }
        Log("Added Directories");
        progressForm->Hide();
    };
    ReplaceDirectory("NiftiSelectionForm::ProcessFolderThread", swap);
}

// A clear waits until the old volumes are freed, so it gets its own thread and the click returns
// at once. The shared pointer keeps the panel alive until the task ends.
void NiftiSelectionForm::ClearImages() {
    const auto self = std::static_pointer_cast<NiftiSelectionForm>(shared_from_this());
    RunAsync("NiftiSelectionForm::ClearImages", [self] { self->DoClearImages(); });
}

void NiftiSelectionForm::DoClearImages() {
    Log("Clearing Loaded Collections");
    DisconnectDirectory();
    const auto self = std::static_pointer_cast<NiftiSelectionForm>(shared_from_this());
    DirectorySwap swap;
    // Runs on the dropping thread before the old directory is let go, so the rows leave the list
    // first.
    swap.beforeDrop = [self] { self->OnCollectionAdded(nullptr); };
    ReplaceDirectory("NiftiSelectionForm::DoClearImages", swap);
}

void NiftiSelectionForm::OnCollectionAdded(const NiftiCollection::Pointer& collection) {
    // The row is made before any lock: it lays itself out.
    const std::shared_ptr<NiftiPatientSummary> row =
        collection ? NiftiPatientSummary::Create("NiftiPatientSummary", collection) : nullptr;
    // The rows removed go after DrawLock: a row takes its collection form
    // with it, whose previews hand their textures to the render task queue.
    SubtreeKeeper keep;
    {
        std::lock_guard draw(DrawLock);
        if (!collection) {
            // The rows are handed to keep before the list lets go of them. As keep was declared
            // outside the locked block, they are destroyed when the function ends, after the
            // layout below.
            keep.Keep(*listPatients);
            listPatients->ClearChildren();
        } else {
            listPatients->AddItem(row);
        }
    }
    RelayoutPanelAndBrowser(*this);
}
