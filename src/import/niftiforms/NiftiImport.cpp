#include "import/niftiforms/NiftiImport.h"

#include <itkImage.h>

#include <exception>
#include <mutex>
#include <vector>

#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/window/ThreadContract.h"
#include "gui/controls/TreeState.h"
#include "gui/progress/PromptForm.h"
#include "gui/root/HeadControl.h"
#include "import/nifti/NiftiFile.h"
#include "import/seriesimport/PACSImport.h"
#include "import/studies/StudyTaskParts.h"
#include "volume/data/SeriesVolume.h"
#include "volume/set/VolumeTexture.h"

namespace {

// The open NIfTI prompt. Only the mouse input thread opens and answers
// prompts, but other threads ask for it, so it has a lock of its own, taken
// around no call out.
std::mutex& PromptLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<PromptForm>& CurrentPrompt() {
    static std::shared_ptr<PromptForm> prompt;
    return prompt;
}

}  // namespace

std::shared_ptr<SeriesVolume> MakeNiftiVolume() { return std::make_shared<SeriesVolume>("NifTI Objects"); }

std::shared_ptr<SeriesVolume> MakeVolumeOfFile(const NiftiFile& file) {
    const std::shared_ptr<SeriesVolume> volume = MakeNiftiVolume();
    // Not in place: the image stays the file's, which its preview shows and
    // a later import reads again.
    if (!volume->FromFloatImage(file.GetName(), file.GetImage(), false)) return nullptr;
    return volume;
}

std::shared_ptr<PromptForm> NiftiImport::GetCurrentPrompt() {
    std::lock_guard hold(PromptLock());
    return CurrentPrompt();
}

void NiftiImport::AskImportMode(std::weak_ptr<NiftiFile> file) {
    if (file.expired()) return;
    // The prompt hides itself once the answer has been handled; it reaches
    // itself through this holder, filled once it exists.
    const auto self = std::make_shared<std::weak_ptr<PromptForm>>();
    auto answered = [self, file](String answer) {
        OnImportModeChosen(answer, file);
        if (const std::shared_ptr<PromptForm> prompt = self->lock()) prompt->Hide();
    };
    std::shared_ptr<PromptForm> prompt;
    {
        std::lock_guard hold(PromptLock());
        if (CurrentPrompt()) return;
        prompt = std::make_shared<PromptForm>(
            PromptName, std::move(answered), PACSImport::PromptMessage, PromptUnused,
            std::vector<String>{PACSImport::AppendAnswer, PACSImport::ReplaceAnswer, PACSImport::CancelAnswer});
        *self = prompt;
        CurrentPrompt() = prompt;
    }
    if (const std::shared_ptr<Control> document = GetLockedDocument()) {
        if (const auto root = std::dynamic_pointer_cast<HeadControl>(document)) root->modalControl.Set(prompt);
        document->AddChild(prompt);
    }
    prompt->Show(true);
}

void NiftiImport::OnImportModeChosen(const String& answer, std::weak_ptr<NiftiFile> file) {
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
    if (answer == PACSImport::ReplaceAnswer) {
        const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
        if (const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr) {
            // No context here: the set hands the textures' deletion to the
            // main thread.
            volumes->Clear(false);
            synk->ResetAlignments();
        }
    } else if (answer != PACSImport::AppendAnswer) {
        return;
    }
    RenderTaskQueue::Post([file] { ImportVolume(file); }, TaskName);
}

void NiftiImport::ImportVolume(std::weak_ptr<NiftiFile> weakFile) {
    CHECK_MAIN_THREAD();
    const std::shared_ptr<NiftiFile> file = weakFile.lock();
    if (!file) return;
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr;
    if (!volumes) return;
    bool added = false;
    try {
        if (const std::shared_ptr<SeriesVolume> volume = MakeVolumeOfFile(*file)) {
            volumes->AddVolume(volume);
            added = true;
        }
    } catch (const std::exception& error) {
        Log(String("Nifti import failed: ") + error.what());
    }
    if (!added)
        studytask::Tell("Import Error",
                        "Unable to Import this specific Series Type.  It may be an unrecognized type or a custom "
                        "input method might not be defined.");
}
