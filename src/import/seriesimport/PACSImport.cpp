/*
 * Carries one chosen DICOM series from the question of how to import it to a volume in the scene.
 * AskImportMode opens the prompt, its answer posts ImportVolume as a render task, and that posts
 * LoadSeriesVolume as a GL task once the series and the scene pass the quick checks. The mode
 * travels by value through all the steps. The scene is changed only by AddImportedVolume, after
 * the new volume exists, so each earlier return leaves it as it was.
 */
#include "import/seriesimport/PACSImport.h"

#include <itkImage.h>


#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/view/Viewport.h"
#include "gl/window/ThreadContract.h"
#include "gui/controls/ControlLifetime.h"
#include "gui/controls/TreeState.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/progress/PromptForm.h"
#include "import/dicom/DicomTag.h"
#include "import/seriesimport/ImportedScanPlacement.h"
#include "import/seriesimport/ImportedSeriesVolume.h"
#include "import/seriesimport/ModalImportPrompt.h"
#include "import/seriesimport/RecentImports.h"
#include "import/tree/ImportDicomSeries.h"
#include "import/tree/ImportDicomStudy.h"
#include "volume/data/SeriesVolume.h"
#include "volume/set/VolumeTexture.h"

const char* const PACSImport::PromptMessage =
    "Please select the method you would like to use when importing this image set. \n\n"
    "\"Append To Images\" appends the new series to the currently loaded images. "
    "(Select for loading the same patient) \n"
    "\"Replace All Images\" replaces all currently loaded series with the new images. "
    "(Select for loading a new patient) \n"
    "\"Cancel Import\" cancels loading the series.";
const char* const PACSImport::AppendAnswer = "Append To Images";
const char* const PACSImport::ReplaceAnswer = "Replace All Images";
const char* const PACSImport::CancelAnswer = "Cancel Import";

namespace {

constexpr const char* TaskName = "PACSImport::ImportVolume";
constexpr const char* NoSceneMessage = "Please select a body area of interest before trying to import a volume.";

// The static is made on the first call and is the one prompt slot that asking, answering and
// GetCurrentPrompt share.
ModalImportPrompt& Prompt() {
    static ModalImportPrompt prompt;
    return prompt;
}

void Tell(const String& caption, const String& message) {
    // The local shared pointer keeps the box alive until ShowMessage returns, even if the global
    // one is reset meanwhile.
    if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm)
        box->ShowMessage(caption, message);
    else
        Log(caption + ": " + message);
}

}  // namespace

std::shared_ptr<PromptForm> PACSImport::GetCurrentPrompt() { return Prompt().Get(); }

void PACSImport::AskImportMode(std::weak_ptr<ImportDicomSeries> series) {
    if (series.expired()) return;
    Prompt().Open("PACSPromptForm", "Image Series Import",
                  [series](const String& answer) { OnImportModeChosen(answer, series); });
}

void PACSImport::OnImportModeChosen(const String& answer, std::weak_ptr<ImportDicomSeries> series) {
    // Answer also closes the prompt, so it has to run before the mode is looked at, for a
    // cancelled import too.
    const ImportMode mode = Prompt().Answer(answer);
    if (mode == ImportMode::None) return;
    RenderTaskQueue::Post([series, mode] { ImportVolume(series, mode); }, TaskName);
}

void PACSImport::ImportVolume(std::weak_ptr<ImportDicomSeries> weakSeries, ImportMode mode) {
    CHECK_MAIN_THREAD();
    const std::shared_ptr<ImportDicomSeries> series = weakSeries.lock();
    if (!series) return;
    Log("Loading Series: " + series->GetTag(DicomTags::SeriesInstanceUID));
    series->Classify();
    const std::shared_ptr<ImportDicomStudy> study = series->GetStudy();
    if (!study) return;
    study->Classify();
    Log("From Study: " + study->GetTag(DicomTags::StudyInstanceUID));
    if (!series->IsMonochrome()) {
        Tell("Import Error",
             "Unable to Import this specific Series Type.  It may be an unrecognized type or a custom input "
             "method might not be defined.");
        return;
    }
    // Asked before anything is loaded, so a missing scene is told without a wait. LoadSeriesVolume
    // asks again, since the scene can go while its task is queued.
    if (!CurrentVolumeTexture()) {
        Tell("Error", NoSceneMessage);
        return;
    }
    // The task captures the weak pointer, not the strong one held here, so a queued import does
    // not prolong the series' life. Once the lock succeeds, the pointer passed on keeps the series
    // alive through the whole load.
    PostGLTask(TaskName, [weakSeries, mode] {
        if (const std::shared_ptr<ImportDicomSeries> held = weakSeries.lock()) LoadSeriesVolume(held, mode);
    });
}

void PACSImport::LoadSeriesVolume(std::shared_ptr<ImportDicomSeries> series, ImportMode mode) {
    CHECK_CURRENT_CONTEXT();
    if (!series) return;
    const std::shared_ptr<VolumeTexture> volumes = CurrentVolumeTexture();
    if (!volumes) {
        Tell("Error", NoSceneMessage);
        return;
    }
    // The arithmetic is in whole numbers: a w of 160 gives 80 - 20 = 60 for the last argument,
    // three eighths of the width.
    const int w = GL::ScaledCellWidth, h = GL::ScaledCellHeight;
    const std::shared_ptr<ProgressBarForm> form = MakeProgressBarForm("SeriesProgressBarForm", h / 2, w / 2 - w / 8);
    // As a local object this ends on every way out, the failed load included, and only after the
    // last message has been told.
    const ControlLifetime attached(GetLockedDocument(), form);
    form->Show(true);
    form->SetMessage("Loading Image Volume...");

    std::shared_ptr<SeriesVolume> volume;
    String notice;
    {
        // Released at the end of this block, before the volume goes to the
        // scene: the voxels live on in the volume alone.
        SeriesVolume::FloatImagePointer image = series->LoadVolume(&notice);
        if (image) {
            form->SetMessage("Processing Image Volume...");
            volume = MakeImportedVolume(*series, image);
        }
    }
    // Reached with an empty volume both when no image was loaded and when MakeImportedVolume
    // refused the image; one message serves the two cases.
    if (!volume) {
        Tell("Error",
             "Unable to load selected volume. Make sure the images are a properly formatted and aligned dicom "
             "image series.");
        return;
    }
    AddImportedVolume(volume, mode);
    // Recorded after the volume was handed to the scene, so a load that failed above does not
    // enter the recent list.
    RecentImports::Add(series->GetSeriesKey());
    if (!notice.empty()) Tell("Missing Slices", notice);
}
