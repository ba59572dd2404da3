#pragma once
// The study form: a floating, resizable form around one VisibleStudiesForm
// (768 x 400), listing the studies of one patient (ViewPatient) or the
// series imported lately (ViewRecent). Its title shows the program's DICOM
// record counts from its first shown frame on. Its close box hides it,
// empties its list on a thread of its own and takes it out of the root; the
// owner (a patient row, the archive tab) keeps it and adds it again.
//
// The first study form made also makes the program's one ArchiveStudyForm
// (ArchiveStudyFormSlot); every study form adds it, hidden, to the root.
//
// Threads: made on the mouse input thread (a row's "View") or wherever its
// owner is made; ViewPatient and ViewRecent on the caller's thread, their
// list work in the detached tasks "PACSStudyForm::ViewPatient" and
// "PACSStudyForm::ViewRecent", which hold the form, so a form released
// meanwhile lives until its task is done. OnUpdate on the main thread.
#include <memory>

#include "gui/frames/Form.h"

class ImportDicomPatient;
class VisibleStudiesForm;

class PACSStudyForm : public Form {
public:
    static constexpr int ListWidth = 768;
    static constexpr int ListHeight = 400;

    // Builds the form, hidden; use Create, which also connects the close box.
    PACSStudyForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~PACSStudyForm() override;

    static std::shared_ptr<PACSStudyForm> Create(String name, int topValue, int leftValue, int widthValue,
                                                 int heightValue);

    // Sets the title to the record counts.
    void OnUpdate() override;
    // Opaque over the patient browser it opens from: the study texts are
    // read against a plain background.
    void Draw() override;

    // Lists the patient's studies (in the task) and shows the form in
    // front; an empty patient hides it and leaves no patient listed.
    void ViewPatient(const std::shared_ptr<ImportDicomPatient>& patient);
    // Lists the recent series (in the task) and shows the form in front.
    void ViewRecent();

    const std::shared_ptr<VisibleStudiesForm> visibleStudies;
};

// "Patients: P, Studies: S, Series: R, Images: I" over every tree of the
// program: the title of the study forms and of the patient browser.
String DicomRecordCountsTitle();
