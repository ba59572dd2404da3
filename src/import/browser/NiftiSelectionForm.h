#pragma once
// The "NiFTi" tab: volume files (NIfTI, MetaImage, NRRD) of a folder the
// user picks, gathered into one collection of the tab's NiftiDirectory and
// listed as a NiftiPatientSummary row. "Disc" opens the folder dialog; the
// folder is scanned on the dialog's thread, and each scan replaces the
// tab's directory, so only the newest folder is listed. "Clear" and the
// menu "Clear Patients" empty the tab. "MNI 152", there only when the
// reference volume "\Viewer\Scans\avg152T1.nii.gz" of the working folder
// reads, offers that volume to the import.
//
// An old directory (with every volume it holds) is dropped on a thread of
// its own, "NiftiSelectionForm::ProcessFolderThread" after a scan's start
// or "NiftiSelectionForm::DoClearImages" on a clear, which the replacing
// thread waits for before it returns.
//
// Threads: the clicks on the mouse input thread; the scan on the folder
// dialog's thread, where the directory's signal makes the rows; a clear on
// the detached thread "NiftiSelectionForm::ClearImages"; OnUpdate on the
// main thread. The form's lock guards the current directory and its
// connection; rows enter the list under DrawLock.
#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <mutex>

#include "gui/widgets/Panel.h"
#include "import/nifti/NiftiDirectory.h"

class ControlLifetime;
class Label;
class Menu;
class OpenFolderDialog;
class PictureButton;
class ProgressBarForm;
class ScrollingControl;
class VerticalControlGroup;

class NiftiSelectionForm : public Panel {
public:
    static constexpr int DiscPicture = 176;
    static constexpr int ClearPicture = 170;
    static constexpr int ReferencePicture = 179;

    // Use Create: the folder dialog, the buttons and the directory's signal
    // need the panel's shared pointer.
    NiftiSelectionForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    // Clears the tab (DoClearImages) before the controls go.
    ~NiftiSelectionForm() override;

    static std::shared_ptr<NiftiSelectionForm> Create(String name, int topValue, int leftValue, int widthValue,
                                                      int heightValue);

    NiftiDirectory::Pointer GetDirectory() const;
    void SetDirectory(NiftiDirectory::Pointer directory);

    // "Disc" disabled exactly while the folder dialog is busy.
    void OnUpdate() override;

    // Click of "Disc" (mouse input thread): the folder dialog, unless busy.
    void OnLoadPatients();
    // Click of "MNI 152": the import prompt for the reference volume.
    void OnLoadMNI();
    // The dialog's completion, on its thread: ProcessFolder there.
    void OnFolderChosen(const String& folder);
    // A new directory for the tab, then one collection of the folder's
    // volume files (sub-folders too) added to it, or "Nifti Load Error"
    // when the folder holds none.
    void ProcessFolder(const String& folder);
    // Starts the detached task "NiftiSelectionForm::ClearImages".
    void ClearImages();
    // Empties the tab and gives it a new, empty directory.
    void DoClearImages();
    // A row for the collection; none empties the list. Then the tab and the
    // browser are laid out again.
    void OnCollectionAdded(const NiftiCollection::Pointer& collection);

    // Empty when the reference volume did not read.
    NiftiFile::Pointer GetReferenceFile() const { return referenceFile; }

    std::shared_ptr<Label> labelPatients;
    std::shared_ptr<PictureButton> loadMNI;  // empty without the reference volume
    std::shared_ptr<PictureButton> loadPatients;
    std::shared_ptr<PictureButton> buttonClear;
    const std::shared_ptr<VerticalControlGroup> listPatients;
    const std::shared_ptr<ScrollingControl> scrollPatients;
    std::shared_ptr<OpenFolderDialog> folderDialog;
    std::shared_ptr<ProgressBarForm> progressForm;

    static constexpr const char* ReferencePath = "\\Viewer\\Scans\\avg152T1.nii.gz";

private:
    // Follows the current directory's collection-added signal, dropping
    // the connection kept before.
    void ConnectDirectory();
    void DisconnectDirectory();
    // What runs around the drop of a replaced directory: on the dropping
    // thread before and after it, and on the replacing thread meanwhile.
    struct DirectorySwap {
        std::function<void()> beforeDrop, afterDrop, meanwhile;
    };
    // The current directory replaced by a new, followed one; the old one
    // dropped on the detached thread `threadName` (joined through two
    // semaphores), which this thread waits for after `meanwhile`.
    void ReplaceDirectory(const char* threadName, const DirectorySwap& swap);
    // The menu with the one item "Clear Patients".
    std::shared_ptr<Menu> MakeClearMenu();

    const NiftiFile::Pointer referenceFile;
    mutable std::mutex formLock;
    NiftiDirectory::Pointer directory;        // guarded by formLock
    boost::signals2::connection connection;   // guarded by formLock
    std::unique_ptr<ControlLifetime> progressLifetime;
};
