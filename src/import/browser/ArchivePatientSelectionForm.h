#pragma once
// The "Archive" tab: the patients of the local archive, newest archive date
// first, with a text filter, three sort toggles (exactly one on) and
// "Recent", which opens the study form of the recently imported series.
// The archive folder is listed once, on a thread of its own, when the panel
// is made; studies archived later announce themselves through the tree.
#include <memory>
#include <mutex>

#include "import/browser/PatientSelectionForm.h"

class CheckBox;
class Label;
class PACSStudyForm;
class PictureButton;
class TextBox;
class ToggleButton;

class ArchivePatientSelectionForm : public PatientSelectionForm {
public:
    static constexpr int RecentPicture = 141;
    static constexpr int RecentFormWidth = 1020;
    static constexpr int RecentFormLeftShift = 25;

    // Use Create.
    ArchivePatientSelectionForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    // Takes the recent study form out of the root.
    ~ArchivePatientSelectionForm() override;

    // With listArchive false ("--disable-archive") the archive folder is not
    // listed at start.
    static std::shared_ptr<ArchivePatientSelectionForm> Create(String name, int topValue, int leftValue,
                                                               int widthValue, int heightValue, bool listArchive);

    // ArchivePatientsSlot.
    DicomDirectory::Pointer GetDirectory() override;
    void SetDirectory(DicomDirectory::Pointer directory) override;

    // Reads one index document of the archive folder into the slot's tree.
    void AddArchiveFile(const String& path);
    void OnFilterChanged(const std::shared_ptr<TextBox>& box, const String& text);
    // Exactly one toggle on afterwards, the one that changed, with its order.
    void OnSortToggled(const std::shared_ptr<CheckBox>& toggle);
    // The study form "PACSStudyForm_Recent", made at the first click beside
    // the browser, put into the root and showing the recent series.
    void OnRecentClicked();

    std::shared_ptr<PACSStudyForm> GetRecentForm() const;

    std::shared_ptr<Label> labelPatients;
    std::shared_ptr<PictureButton> loadPatients;
    std::shared_ptr<Label> labelFilter;
    std::shared_ptr<TextBox> textFilter;
    std::shared_ptr<ToggleButton> sortById;
    std::shared_ptr<ToggleButton> sortByDate;
    std::shared_ptr<ToggleButton> sortByInfo;

private:
    // The archive folder as the panel was made: working directory + "\Archive".
    const String archiveFolder;
    mutable std::mutex recentLock;
    std::shared_ptr<PACSStudyForm> recentForm;  // guarded by recentLock
};
