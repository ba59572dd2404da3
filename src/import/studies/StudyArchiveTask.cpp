// The archive task of a study row: anonymise the study, write it into the
// local archive and have the archive tree list it, on a detached thread.
#include <memory>

#include "foundation/files/File.h"
#include "gui/controls/ControlLifetime.h"
#include "gui/controls/TreeState.h"
#include "gui/progress/ProgressBarForm.h"
#include "import/studies/StudySummary.h"
#include "import/studies/StudyTaskParts.h"
#include "import/tree/ImportDicomStudy.h"
#include "import/tree/PatientTrees.h"

void StudySummary::RunArchive(const std::weak_ptr<StudySummary>& summary, const String& patientId,
                              const String& description) {
    // The row is locked only long enough to copy its study pointer. From then on the task owns the
    // study, so removing the row midway does not stop the archiving.
    std::shared_ptr<ImportDicomStudy> study;
    if (const std::shared_ptr<StudySummary> row = summary.lock()) study = row->study;
    if (!study) return;

    const std::shared_ptr<ProgressBarForm> form = studytask::MakeProgressForm("ArchiveProgressBarForm");
    const ControlLifetime attached(GetLockedDocument(), form);
    form->Show(true);
    studytask::Say(*form, "Anonymizing Study...");
    // The new identity is applied before Archive writes anything; the other way round, the files
    // would be written from the study as loaded.
    study->Anonymise(patientId, description);
    studytask::Say(*form, "Saving Archive to File...");
    const String folder = WorkingDirectory + "\\Archive";
    // The result is a file name relative to the folder, which is why the folder is put in front of
    // it below. An empty name means that archiving failed.
    const String indexFile = study->Archive(folder, patientId, description);
    if (!indexFile.empty()) {
        studytask::Tell("Study Archived", "The study has been archived for viewing next time the program runs.");
        // Without an archive tree the study is still archived, just not listed now.
        if (const DicomDirectory::Pointer archive = ArchivePatientsSlot.Get())
            archive->LoadArchiveIndex(folder, folder + "\\" + indexFile);
    } else {
        studytask::Tell("Study Archival Failed",
                        "The study has failed to be archived.  Possibly the study hasn't finished loading or some of "
                        "the files are corrupt.");
    }
    studytask::Say(*form, "Done!");
}
