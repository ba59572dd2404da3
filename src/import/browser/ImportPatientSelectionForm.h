#pragma once
// The "Disc" tab: the patients of a folder the user picks. "Disc" opens the
// folder dialog; on the dialog's thread the folder and its sub-folders are
// scanned into a new disc tree, rows appearing while the scan runs, and the
// dialog stays busy until the scan has ended, which keeps "Disc" disabled.
// "Clear" and the context menu empty the tab.
#include <functional>
#include <memory>

#include "import/browser/PatientSelectionForm.h"

class ControlLifetime;
class Label;
class OpenFolderDialog;
class PictureButton;
class ProgressBarForm;

class ImportPatientSelectionForm : public PatientSelectionForm {
public:
    static constexpr int DiscPicture = 176;
    static constexpr int ClearPicture = 170;

    // Use Create: the folder dialog and the tree's signal need the panel's
    // shared pointer.
    ImportPatientSelectionForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~ImportPatientSelectionForm() override;

    static std::shared_ptr<ImportPatientSelectionForm> Create(String name, int topValue, int leftValue,
                                                              int widthValue, int heightValue);

    // FolderPatientsSlot.
    DicomDirectory::Pointer GetDirectory() override;
    void SetDirectory(DicomDirectory::Pointer directory) override;

    // "Disc" disabled exactly while the folder dialog is busy.
    void OnUpdate() override;

    // Click of "Disc" (mouse input thread): the folder dialog, unless busy.
    void OnLoadClicked();
    // The dialog's completion, on its thread: the scan, on the same thread.
    void OnFolderChosen(const String& folder);
    // Empties the tab, puts a new tree in the slot and files every
    // non-hidden file of the folder and its sub-folders into the slot's
    // tree of the moment, parsed ahead and filed in listing order.
    void ProcessFolderThread(const String& folder);
    // Files one file into the slot's tree; a file DCMTK cannot read or
    // without a SOP Instance UID is skipped silently.
    bool TryDicomFile(const String& path);

    // Tests only: called on the scanning thread before each file is filed.
    static void SetFilingHook(std::function<void()> hook);

    std::shared_ptr<OpenFolderDialog> folderDialog;
    std::shared_ptr<ProgressBarForm> progressForm;
    std::shared_ptr<Label> labelPatients;
    std::shared_ptr<PictureButton> loadPatients;
    std::shared_ptr<PictureButton> buttonClear;

private:
    std::unique_ptr<ControlLifetime> progressLifetime;
};
