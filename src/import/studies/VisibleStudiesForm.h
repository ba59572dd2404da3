#pragma once
// The inside of a study form: the caption "Patient ID - Patient's Name" and
// a scrolling column of rows, for each study its StudySummary, its
// StudyInfo (the preview tiles) and a gap. It lists either the studies of
// one patient, following the patient's new-study signal so that studies
// filed later join at the end, or the recently imported series found in the
// archive tree, newest first, each as a row of that one series under the
// summary of its whole study.
//
// Threads: SetPatient and ShowRecent run on the study form's tasks,
// AddStudy also on whichever thread files a study of the listed patient.
// Lock order: DrawLock, then the form's lock, then ChildListLock; both
// SetPatient and ShowRecent take DrawLock first, so closing a form while
// its list is being built waits instead of deadlocking. Rows are made
// before either lock is taken (making a tile may post its set-up to the
// render task queue, which must not happen under DrawLock) and entered
// into the list under DrawLock only while the patient they were made for is
// still the listed one. The current patient is in a slot of its own, so
// AddStudy reads it without the form's lock.
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/root/ControlSlot.h"
#include "gui/widgets/Panel.h"

class ImportDicomPatient;
class ImportDicomSeries;
class ImportDicomStudy;
class Label;
class ScrollingControl;
class VerticalControlGroup;

class VisibleStudiesForm : public Panel {
public:
    static constexpr int StudyInfoHeight = 256;
    static constexpr std::size_t MaxRecentRows = 10;

    VisibleStudiesForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~VisibleStudiesForm() override;

    // Nothing for the patient listed already. Otherwise empties the list;
    // a patient becomes the listed one (caption, its studies, its signal
    // followed); an empty patient leaves no patient listed and keeps the
    // caption.
    void SetPatient(const std::shared_ptr<ImportDicomPatient>& patient);
    // Appends the study's rows while a patient is listed; an empty study
    // empties the list. A study listed already is not added twice.
    void AddStudy(const std::shared_ptr<ImportDicomStudy>& study);
    // Rebuilds the list from the recent imports: at most 10 rows, newest
    // first; entries not found in the archive tree are skipped.
    void ShowRecent();

    std::shared_ptr<ImportDicomPatient> GetPatient() const { return currentPatient.Get(); }

    std::shared_ptr<Label> labelPatientInfo;
    std::shared_ptr<VerticalControlGroup> listVisibleStudies;
    std::shared_ptr<ScrollingControl> scrollStudies;

private:
    // The summary named `summaryName`, the preview row of the study (or of
    // the one series) and the gap; made without any lock.
    static std::vector<ControlPtr> MakeRows(const String& summaryName, const std::shared_ptr<ImportDicomStudy>& study,
                                            const std::shared_ptr<ImportDicomSeries>& onlySeries);
    // Under DrawLock: whether a summary of the study is listed.
    bool Lists(const std::shared_ptr<ImportDicomStudy>& study) const;
    // Under DrawLock: empties the list into `keep`, or appends the rows.
    void ClearList(class SubtreeKeeper& keep);
    void AppendRows(const std::vector<ControlPtr>& rows);

    std::recursive_mutex formLock;
    // Read without the form lock by the list tasks and the frame.
    SharedSlot<ImportDicomPatient> currentPatient;
    boost::signals2::connection studyConnection;  // guarded by formLock
};
