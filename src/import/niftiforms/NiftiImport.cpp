/*
 * Takes one file from a question to the user to a volume in the scene. AskImportMode opens the
 * prompt, OnImportModeChosen turns the answer into a mode and posts a task, and ImportVolume
 * converts and adds the file there. Each step receives the file weakly, so it can go at any point
 * between them; the conversion itself is a free function that other importers can call.
 */
#include "import/niftiforms/NiftiImport.h"

#include <itkImage.h>

#include <exception>

#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/window/ThreadContract.h"
#include "gui/progress/PromptForm.h"
#include "import/nifti/NiftiFile.h"
#include "import/seriesimport/ImportedScanPlacement.h"
#include "import/seriesimport/ModalImportPrompt.h"
#include "import/seriesimport/PACSImport.h"
#include "import/studies/StudyTaskParts.h"
#include "volume/data/SeriesVolume.h"
#include "volume/set/VolumeTexture.h"

namespace {

// The open NIfTI prompt, apart from the DICOM import's.
ModalImportPrompt& Prompt() {
    // Built at the first call and then shared, so the answer reaches the same object that opened
    // the prompt.
    static ModalImportPrompt prompt;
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

std::shared_ptr<PromptForm> NiftiImport::GetCurrentPrompt() { return Prompt().Get(); }

void NiftiImport::AskImportMode(std::weak_ptr<NiftiFile> file) {
    // Only spares the user a pointless question: the file can still go while the prompt is open,
    // and ImportVolume checks again.
    if (file.expired()) return;
    Prompt().Open(PromptName, PromptUnused, [file](const String& answer) { OnImportModeChosen(answer, file); });
}

void NiftiImport::OnImportModeChosen(const String& answer, std::weak_ptr<NiftiFile> file) {
    const ImportMode mode = Prompt().Answer(answer);
    if (mode == ImportMode::None) return;
    RenderTaskQueue::Post([file, mode] { ImportVolume(file, mode); }, TaskName);
}

void NiftiImport::ImportVolume(std::weak_ptr<NiftiFile> weakFile, ImportMode mode) {
    CHECK_MAIN_THREAD();
    const std::shared_ptr<NiftiFile> file = weakFile.lock();
    if (!file) return;
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr;
    if (!volumes) return;
    // Stays false when the conversion gives no volume and when something throws, so both failures
    // end in the same message; only the exception is logged as well.
    bool added = false;
    try {
        if (const std::shared_ptr<SeriesVolume> volume = MakeVolumeOfFile(*file)) {
            AddImportedVolume(volume, mode);
            // Reached only after AddImportedVolume has returned, so an exception while adding
            // counts as a failure too.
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
