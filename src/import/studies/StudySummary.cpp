/*
 * Lays out a study's head row and starts its two long jobs. The constructor builds the controls
 * and Create connects the clicks. Import All classifies the series and posts ImportAllSeries to
 * the OpenGL worker; Archive opens the shared dialog, whose callback leads through DoArchive to
 * RunArchive on another thread. The study pointer is const and set at construction, so these
 * threads read it without a lock.
 */
#include "import/studies/StudySummary.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/TaskQueue.h"
#include "foundation/threads/WorkerThreads.h"
#include "gl/window/RemoteSession.h"
#include "gui/controls/TreeState.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "import/archive/ArchiveStudyForm.h"
#include "import/dicom/DicomTag.h"
#include "import/studies/StudyTaskParts.h"
#include "import/tree/ImportDicomPatient.h"
#include "import/tree/ImportDicomStudy.h"
#include "volume/set/VolumeTexture.h"

SharedSlot<ArchiveStudyForm> ArchiveStudyFormSlot;

StudySummary::StudySummary(String rowName, int topValue, int leftValue, int widthValue, int heightValue,
                           std::shared_ptr<ImportDicomStudy> shown)
    : Panel(std::move(rowName), topValue, leftValue, widthValue, heightValue), study(std::move(shown)) {
    // Reads the member, since the parameter has been moved from by now. Without a study each tag
    // is empty, and the date label holds just the space between date and time.
    const auto tag = [this](DicomTag key) { return study ? study->GetTag(key) : String(); };
    seriesCount = std::make_shared<Label>("SeriesCount", 0, 0, 50, "0", Label::AlignCentre);
    studyDate = std::make_shared<Label>("StudyDate", 0, 0, 200,
                                        tag(DicomTags::StudyDate) + " " + tag(DicomTags::StudyTime), Label::AlignLeft);
    studyDescription =
        std::make_shared<Label>("StudyDescription", 0, 0, 500, tag(DicomTags::StudyDescription), Label::AlignLeft);
    // Made in a remote session too, where it is merely not added to the layout, so Create can
    // connect its click without a null check.
    buttonSaveStudy = std::make_shared<Button>("ButtonSaveStudy", 0, 0, "Archive");
    buttonImportAll = std::make_shared<Button>("ButtonImportAll", 0, 0, "Import All");

    auto row = std::make_shared<HorizontalLayout>();
    // The ControlPtr conversions give the braced list a single element type; a mix of Label and
    // Button pointers would not compile.
    for (const ControlPtr& child : {ControlPtr(seriesCount), DefaultSpacer, ControlPtr(studyDate), DefaultSpacer,
                                    ControlPtr(studyDescription), DefaultSpacer, ControlPtr(buttonImportAll)})
        row->AddChild(child);
    // A remote session cannot write the archive: the button is left out.
    if (!IsRemoteSession()) {
        row->AddChild(DefaultSpacer);
        row->AddChild(buttonSaveStudy);
    }
    SetContent(row);
}

StudySummary::~StudySummary() = default;

std::shared_ptr<StudySummary> StudySummary::Create(String rowName, int topValue, int leftValue, int widthValue,
                                                   int heightValue, std::shared_ptr<ImportDicomStudy> shown) {
    auto summary = std::make_shared<StudySummary>(std::move(rowName), topValue, leftValue, widthValue, heightValue,
                                                  std::move(shown));
    // The row owns both buttons, so handlers that held it strongly would keep it alive for good.
    const std::weak_ptr<StudySummary> weak = summary;
    summary->buttonSaveStudy->click.connect([weak](auto&&...) {
        if (const std::shared_ptr<StudySummary> self = weak.lock()) self->OnArchive();
    });
    summary->buttonImportAll->click.connect([weak](auto&&...) {
        if (const std::shared_ptr<StudySummary> self = weak.lock()) self->OnImportAll();
    });
    return summary;
}

void StudySummary::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    SetRowBounds(topValue, leftValue, widthValue, heightValue);
}

void StudySummary::OnUpdate() {
    if (!study) return;
    const String count = std::to_string(study->GetSeriesCount());
    // The label is touched only when the number has changed, so a frame without a new series costs
    // no text update.
    if (seriesCount->GetText() != count) seriesCount->SetText(count);
}

void StudySummary::OnImportAll() {
    if (!study) return;
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    // Checked here so that the user gets a message. ImportAllSeries tests the scene again, because
    // it may have changed before the worker gets to the task, and then returns silently.
    if (!synk || !synk->GetVolumeTexture()) {
        studytask::Tell("Error", "Please select a body area of interest before trying to import a volume.");
        return;
    }
    // Has to come before the post: ImportAllSeries decides by IsMonochrome which series to skip
    // and relies on this classification. It also runs before DrawLock is taken, so drawing is not
    // held up by it.
    study->Classify();
    std::lock_guard hold(DrawLock);
    // The task captures the study pointer, not the row, so the import goes on even if the row is
    // removed first.
    PostGLTask("StudySummary::OnImportAll", [held = study] { ImportAllSeries(held); });
}

void StudySummary::OnArchive() {
    std::lock_guard hold(DrawLock);
    // The session is tested here as well as in the constructor, so a direct call does nothing in a
    // remote session either.
    if (IsRemoteSession() || !study) return;
    const std::shared_ptr<ImportDicomPatient> patient = study->GetPatient();
    const std::shared_ptr<ArchiveStudyForm> form = ArchiveStudyFormSlot.Get();
    if (!patient || !form) return;
    const std::weak_ptr<StudySummary> self = std::static_pointer_cast<StudySummary>(shared_from_this());
    form->Open(String(), [self](String patientId, String description) {
        if (const std::shared_ptr<StudySummary> summary = self.lock()) summary->DoArchive(patientId, description);
    });
}

void StudySummary::DoArchive(const String& patientId, const String& description) {
    const std::weak_ptr<StudySummary> self = std::static_pointer_cast<StudySummary>(shared_from_this());
    // The strings are captured by value, because the references may end with the dialog's callback
    // while the detached task still needs them.
    RunAsync("StudySummary::DoArchive",
             [self, patientId, description] { RunArchive(self, patientId, description); });
}
