#include "import/seriesimport/PACSImport.h"

#include <itkImage.h>

#include <mutex>
#include <vector>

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
#include "gui/root/HeadControl.h"
#include "import/dicom/DicomTag.h"
#include "import/seriesimport/ImportedSeriesVolume.h"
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

// The open prompt. Only the mouse input thread opens and answers prompts,
// but other threads ask for it, so it has a lock of its own, taken around
// no call out.
std::mutex& PromptLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<PromptForm>& CurrentPrompt() {
    static std::shared_ptr<PromptForm> prompt;
    return prompt;
}

void Tell(const String& caption, const String& message) {
    if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm)
        box->ShowMessage(caption, message);
    else
        Log(caption + ": " + message);
}

// The scene's volume set; empty without a scene controller or a set.
std::shared_ptr<VolumeTexture> SceneVolumes() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    return synk ? synk->GetVolumeTexture() : nullptr;
}

}  // namespace

std::shared_ptr<PromptForm> PACSImport::GetCurrentPrompt() {
    std::lock_guard hold(PromptLock());
    return CurrentPrompt();
}

void PACSImport::AskImportMode(std::weak_ptr<ImportDicomSeries> series) {
    if (series.expired()) return;
    // The prompt hides itself once the answer has been handled; it reaches
    // itself through this holder, filled once it exists.
    const auto self = std::make_shared<std::weak_ptr<PromptForm>>();
    auto answered = [self, series](String answer) {
        OnImportModeChosen(answer, series);
        if (const std::shared_ptr<PromptForm> prompt = self->lock()) prompt->Hide();
    };
    std::shared_ptr<PromptForm> prompt;
    {
        std::lock_guard hold(PromptLock());
        if (CurrentPrompt()) return;
        prompt = std::make_shared<PromptForm>("PACSPromptForm", std::move(answered), PromptMessage,
                                              "Image Series Import",
                                              std::vector<String>{AppendAnswer, ReplaceAnswer, CancelAnswer});
        *self = prompt;
        CurrentPrompt() = prompt;
    }
    if (const std::shared_ptr<Control> document = GetLockedDocument()) {
        if (const auto root = std::dynamic_pointer_cast<HeadControl>(document)) root->modalControl.Set(prompt);
        document->AddChild(prompt);
    }
    prompt->Show(true);
}

void PACSImport::OnImportModeChosen(const String& answer, std::weak_ptr<ImportDicomSeries> series) {
    if (const std::shared_ptr<Control> document = GetLockedDocument()) {
        std::shared_ptr<PromptForm> prompt;
        {
            std::lock_guard hold(PromptLock());
            prompt = std::move(CurrentPrompt());
            CurrentPrompt() = nullptr;
        }
        if (prompt) document->RemoveChild(prompt);
        if (const auto root = std::dynamic_pointer_cast<HeadControl>(document)) {
            if (!prompt || root->modalControl.Get() == prompt) root->modalControl.Set(nullptr);
        }
    }
    if (answer == ReplaceAnswer) {
        const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
        if (const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr) {
            // No context here: the set hands the textures' deletion to the
            // main thread.
            volumes->Clear(false);
            synk->ResetAlignments();
        }
    } else if (answer != AppendAnswer) {
        return;
    }
    RenderTaskQueue::Post([series] { ImportVolume(series); }, TaskName);
}

void PACSImport::ImportVolume(std::weak_ptr<ImportDicomSeries> weakSeries) {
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
    if (!SceneVolumes()) {
        Tell("Error", NoSceneMessage);
        return;
    }
    PostGLTask(TaskName, [weakSeries] {
        if (const std::shared_ptr<ImportDicomSeries> held = weakSeries.lock()) LoadSeriesVolume(held);
    });
}

void PACSImport::LoadSeriesVolume(std::shared_ptr<ImportDicomSeries> series) {
    CHECK_CURRENT_CONTEXT();
    if (!series) return;
    const std::shared_ptr<VolumeTexture> volumes = SceneVolumes();
    if (!volumes) {
        Tell("Error", NoSceneMessage);
        return;
    }
    const int w = GL::ScaledCellWidth, h = GL::ScaledCellHeight;
    const std::shared_ptr<ProgressBarForm> form = MakeProgressBarForm("SeriesProgressBarForm", h / 2, w / 2 - w / 8);
    const ControlLifetime attached(GetLockedDocument(), form);
    form->Show(true);
    form->SetMessage("Loading Image Volume...");

    std::shared_ptr<SeriesVolume> volume;
    {
        // Released at the end of this block, before the volume goes to the
        // scene: the voxels live on in the volume alone.
        SeriesVolume::FloatImagePointer image = series->LoadVolume();
        if (image) {
            form->SetMessage("Processing Image Volume...");
            volume = MakeImportedVolume(*series, image);
        }
    }
    if (!volume) {
        Tell("Error",
             "Unable to load selected volume. Make sure the images are a properly formatted and aligned dicom "
             "image series.");
        return;
    }
    volumes->AddVolume(volume);
    RecentImports::Add(series->GetSeriesKey());
}
