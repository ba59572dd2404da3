#pragma once
// The head row of one study in the study form's list: the number of series
// (refreshed every frame), the study's date and time, its description, and
// two buttons. "Import All" replaces the scene's volumes with every image
// series of the study, loaded on the OpenGL worker behind the progress form
// "LoadAllSeriesProgressBarForm"; series that are not monochrome images
// (colour pictures, structure sets, plans, reports) are passed over with a
// log line, and the first series that fails to load ends the loop. "Archive"
// (absent in a remote session) asks for an anonymous identity in the shared
// ArchiveStudyForm and then anonymises the study and writes it into the
// local archive on a thread of its own, behind "ArchiveProgressBarForm", and
// has the archive tree read the new index document.
//
// Threads: made on the thread that adds the row; OnUpdate and SetBounds on
// the main thread (SetBounds also under DrawLock from a relayout); the click
// handlers on the mouse input thread: OnImportAll posts the worker's task
// holding DrawLock, OnArchive holds DrawLock throughout, so neither waits
// for anything that waits for a frame. The loading task holds the study;
// the dialog's callback and the archive task hold the row weakly, so a row
// removed meanwhile archives nothing.
#include <memory>

#include "gui/root/ControlSlot.h"
#include "gui/widgets/Panel.h"

class ArchiveStudyForm;
class Button;
class ImportDicomStudy;
class Label;

class StudySummary : public Panel {
public:
    // The row with its labels and buttons laid out; Create also connects
    // the buttons.
    StudySummary(String name, int topValue, int leftValue, int widthValue, int heightValue,
                 std::shared_ptr<ImportDicomStudy> study);
    ~StudySummary() override;

    static std::shared_ptr<StudySummary> Create(String name, int topValue, int leftValue, int widthValue,
                                                int heightValue, std::shared_ptr<ImportDicomStudy> study);

    // Keeps the asked top, left and width; the height is the layout's plus
    // the margin above and below.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    // The series count, read under the study's list lock.
    void OnUpdate() override;

    // Mouse input thread: checks the scene, classifies the study's series
    // and posts ImportAllSeries to the OpenGL worker.
    void OnImportAll();
    // OpenGL worker, the task "StudySummary::OnImportAll".
    static void ImportAllSeries(const std::shared_ptr<ImportDicomStudy>& study);
    // Mouse input thread: opens the shared dialog with the study's Patient ID.
    void OnArchive();
    // The dialog's request: starts the detached task "StudySummary::DoArchive".
    void DoArchive(const String& patientId, const String& description);
    // That task's body; nothing when the row is gone.
    static void RunArchive(const std::weak_ptr<StudySummary>& summary, const String& patientId,
                           const String& description);

    std::shared_ptr<ImportDicomStudy> GetStudy() const { return study; }

    const std::shared_ptr<ImportDicomStudy> study;
    std::shared_ptr<Label> seriesCount;
    std::shared_ptr<Label> studyDate;
    std::shared_ptr<Label> studyDescription;
    std::shared_ptr<Button> buttonSaveStudy;
    std::shared_ptr<Button> buttonImportAll;
};

// The program's one study archival dialog, which the document makes; the
// Archive button does nothing while the slot is empty.
extern SharedSlot<ArchiveStudyForm> ArchiveStudyFormSlot;
