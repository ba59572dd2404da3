#pragma once
// One row of a DICOM patient list of the browser: "View", the number of
// the patient's studies (kept current while studies arrive), the archive
// date for a patient of the archive, the Patient ID, and "name - sex - age".
// "View" opens the patient's study form, which the row makes at its first
// click ("PACSStudyForm_" + a number that counts every row's forms, placed
// by that number in steps of 20 from the browser's corner) and owns: a
// second click shows the same form, put back into the root if its close
// box took it out, and the row's destruction takes it out of the root.
//
// Threads: made on the thread that announces the patient; OnStudyAdded on
// the thread that files a study (only the label's text changes, under its
// own lock); OnView on the mouse input thread; the destructor on whichever
// thread drops the row. The study form is set and read under the row's
// lock, the root read under DocumentLock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/widgets/Panel.h"
#include "import/studies/PatientBrowserSlot.h"

class Button;
class ImportDicomPatient;
class ImportDicomStudy;
class Label;
class PACSStudyForm;

class PatientSummary : public Panel {
public:
    static constexpr int StudyFormWidth = 1020;

    // The row with its labels laid out; Create also connects "View" and the
    // patient's new-study signal.
    PatientSummary(String name, std::shared_ptr<ImportDicomPatient> patient);
    ~PatientSummary() override;

    static std::shared_ptr<PatientSummary> Create(String name, std::shared_ptr<ImportDicomPatient> patient);

    // The asked top, left and width (at least the content's + 20), and
    // always the content's height + 20.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    // The content's preferred size, as Panel answers it; measured again only
    // once one of the content's items changed size (see MeasuredContent).
    int GetWidth() override;
    int GetHeight() override;

    // The new-study slot: the count again, from the patient's list.
    void OnStudyAdded(const std::shared_ptr<ImportDicomStudy>& study);
    // "View": makes the study form at the first click, puts it into the
    // root, lists the patient in it and shows it in front.
    void OnView();

    std::shared_ptr<PACSStudyForm> GetStudyForm() const;

    // Forms made so far by every row; the next form's number.
    static std::int32_t PeekStudyFormNumber() { return studyFormCounter.load(); }

    const std::shared_ptr<ImportDicomPatient> patient;
    std::shared_ptr<Button> buttonView;
    std::shared_ptr<Label> studyCount;
    std::shared_ptr<Label> patientId;
    std::shared_ptr<Label> archiveDate;  // empty without an archive date
    std::shared_ptr<Label> patientInfo;

private:
    // What the content was last laid out for. A list places every row again
    // at each of its layouts, nearly always at the same size; the content's
    // place within the row depends only on the row's size, the content's
    // own (its labels keep their widths, and a new text wraps itself) and
    // the line height, so it is laid out again only when one of them changed.
    struct ContentLayout {
        int width = -1, height = -1, contentWidth = -1, contentHeight = -1, lineHeight = -1;
        bool operator==(const ContentLayout&) const = default;
    };
    // The content's preferred size as last measured, with the sizes of the
    // content's items then. A list asks every row for its size several
    // times at each of its layouts, and measuring walks the content's
    // layout; the content is a line of the items made here, so its size
    // follows theirs and is measured again only when one of them changed.
    struct MeasuredContent {
        std::vector<int> itemSizes;  // width and height of each item in turn
        int width = 0, height = 0;
    };
    struct ContentSize {
        int width = 0, height = 0;
    };
    ContentSize KnownContentSize();
    bool ItemsKeepSizes(const std::vector<int>& itemSizes) const;

    std::vector<ControlPtr> contentItems;  // the content's children, fixed once made
    std::mutex layoutLock;
    ContentLayout laidOut;     // guarded by layoutLock
    MeasuredContent measured;  // guarded by layoutLock

    mutable std::mutex formLock;
    std::shared_ptr<PACSStudyForm> studyForm;  // guarded by formLock
    boost::signals2::connection studyConnection;

    static std::atomic<std::int32_t> studyFormCounter;
};

