#include "import/studies/VisibleStudiesForm.h"

#include "foundation/logging/Log.h"
#include "gui/controls/TreeState.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Label.h"
#include "import/dicom/DicomTag.h"
#include "import/seriesimport/RecentImports.h"
#include "import/studies/StudyInfo.h"
#include "import/studies/StudySummary.h"
#include "import/studies/SubtreeKeeper.h"
#include "import/tree/ImportDicomPatient.h"
#include "import/tree/PatientTrees.h"

VisibleStudiesForm::VisibleStudiesForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Panel(std::move(formName), topValue, leftValue, widthValue, heightValue) {
    drawBorder = false;
    labelPatientInfo = std::make_shared<Label>("LabelPatientInfo", 0, 0, 500, String(), Label::AlignLeft);
    listVisibleStudies = std::make_shared<VerticalControlGroup>("ListVisibleStudies", 0, 0, 300, 200, true);
    scrollStudies = std::make_shared<ScrollingControl>("ScrollStudies", 0, 0, 300, 200);
    scrollStudies->SetContent(listVisibleStudies);
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(labelPatientInfo);
    column->AddChild(DefaultSpacer);
    column->AddChild(std::make_shared<StretchFullLayout>(scrollStudies));
    content = column;
    // No shared pointer owns the panel yet; the layout only adds its
    // children to it and keeps no pointer, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
}

VisibleStudiesForm::~VisibleStudiesForm() {
    std::lock_guard hold(formLock);
    studyConnection.disconnect();
}

void VisibleStudiesForm::SetPatient(const std::shared_ptr<ImportDicomPatient>& patient) {
    SubtreeKeeper keep;  // released after both locks
    std::vector<std::shared_ptr<ImportDicomStudy>> studies;
    {
        std::lock_guard draw(DrawLock);
        std::lock_guard hold(formLock);
        const std::shared_ptr<ImportDicomPatient> current = currentPatient.Get();
        if (patient == current) return;
        if (current) ClearList(keep);
        // An empty patient keeps the old connection: what it still delivers
        // is ignored while no patient is listed.
        if (patient) studyConnection.disconnect();
        currentPatient.Set(patient);
        if (patient) {
            labelPatientInfo->SetText(patient->GetTag(DicomTags::PatientID) + " - " +
                                      patient->GetTag(DicomTags::PatientName));
            const std::weak_ptr<VisibleStudiesForm> self =
                std::static_pointer_cast<VisibleStudiesForm>(shared_from_this());
            studyConnection = patient->NewStudy.connect([self](const std::shared_ptr<ImportDicomStudy>& study) {
                if (const std::shared_ptr<VisibleStudiesForm> form = self.lock()) form->AddStudy(study);
            });
            studies = patient->GetStudies();
        }
        Relayout();
    }
    // Connected before the copy: a study filed in between arrives twice and
    // is listed once.
    for (const std::shared_ptr<ImportDicomStudy>& study : studies) AddStudy(study);
}

void VisibleStudiesForm::AddStudy(const std::shared_ptr<ImportDicomStudy>& study) {
    const std::shared_ptr<ImportDicomPatient> patient = currentPatient.Get();
    if (!patient || !listVisibleStudies) return;
    SubtreeKeeper keep;
    if (!study) {
        std::lock_guard draw(DrawLock);
        ClearList(keep);
        return;
    }
    const std::vector<ControlPtr> rows = MakeRows("StudySummary", study, nullptr);
    std::lock_guard draw(DrawLock);
    // SetPatient changes the patient under DrawLock: rows made for a patient
    // no longer listed are dropped (after the unlock).
    if (currentPatient.Get() != patient || Lists(study)) return;
    AppendRows(rows);
}

void VisibleStudiesForm::ShowRecent() {
    // The walk reads the archive tree (and, for an archived series whose
    // key is incomplete, its first file) before any lock is taken, so no
    // frame waits for it; the list is then replaced in one step.
    std::vector<ControlPtr> rows;
    const DicomDirectory::Pointer archive = ArchivePatientsSlot.Get();
    const std::multimap<std::int64_t, String> recent = RecentImports::GetByTime();
    std::size_t listed = 0;
    for (auto entry = recent.rbegin(); entry != recent.rend() && listed < MaxRecentRows; ++entry) {
        Log("Loading Recent Series: " + entry->second);
        const std::shared_ptr<ImportDicomSeries> series = archive ? archive->FindSeriesByKey(entry->second) : nullptr;
        if (!series) continue;
        const std::shared_ptr<ImportDicomStudy> study = series->GetStudy();
        if (!study) continue;
        for (const ControlPtr& row : MakeRows("NewStudySummary", study, series)) rows.push_back(row);
        ++listed;
    }
    SubtreeKeeper keep;
    std::lock_guard draw(DrawLock);
    std::lock_guard hold(formLock);
    ClearList(keep);
    AppendRows(rows);
}

std::vector<Control::ControlPtr> VisibleStudiesForm::MakeRows(const String& summaryName,
                                                              const std::shared_ptr<ImportDicomStudy>& study,
                                                              const std::shared_ptr<ImportDicomSeries>& onlySeries) {
    const std::shared_ptr<StudySummary> summary = StudySummary::Create(summaryName, 0, 0, 0, 0, study);
    const std::shared_ptr<StudyInfo> previews =
        StudyInfo::Create("StudyInfo", 0, 0, 0, StudyInfoHeight, onlySeries ? nullptr : study);
    if (onlySeries) previews->AddSeries(onlySeries);
    return {summary, previews, QuadSpacer};
}

bool VisibleStudiesForm::Lists(const std::shared_ptr<ImportDicomStudy>& study) const {
    for (const ControlPtr& row : listVisibleStudies->CopyChildren())
        if (const auto summary = std::dynamic_pointer_cast<StudySummary>(row); summary && summary->study == study)
            return true;
    return false;
}

void VisibleStudiesForm::ClearList(SubtreeKeeper& keep) {
    keep.Keep(*listVisibleStudies);
    listVisibleStudies->ClearChildren();
    Relayout();
}

void VisibleStudiesForm::AppendRows(const std::vector<ControlPtr>& rows) {
    if (!rows.empty()) listVisibleStudies->AddItems(rows);
    Relayout();
}
