#pragma once
// The road of one NIfTI tab volume (a preview's "+", "MNI 152") into the
// scene. The image is in memory already, so there is no loading step:
//
// - the mouse input thread asks how to import (AskImportMode: the modal
//   prompt "NiftiPromptForm", with the DICOM import's message and answers)
//   and takes the answer (OnImportModeChosen);
// - the main thread makes the volume from the file's image and adds it to
//   the scene in the render task "NiftiImport::ImportVolume", so the frame
//   waits for it; "Replace All Images" empties the scene's volumes only
//   once the new volume is made, so a file that does not convert keeps them.
//
// The NIfTI prompt is separate from the DICOM import's: one of each may be
// open at once. The file crosses the threads as a weak pointer, and a file
// freed in between ends the import silently; so does a missing scene.
#include <memory>

#include "foundation/text/String.h"
#include "import/seriesimport/ModalImportPrompt.h"

class NiftiFile;
class PromptForm;
class SeriesVolume;

class NiftiImport {
public:
    // Mouse input thread. Opens the prompt unless the file is gone or a
    // NIfTI prompt is open already: it becomes the current NIfTI prompt,
    // the root's modal control and a child of the document, shown in front.
    static void AskImportMode(std::weak_ptr<NiftiFile> file);
    // Mouse input thread, the prompt's answer. With a document the prompt
    // is detached, the modal control and the current prompt cleared (the
    // prompt hides itself afterwards). "Append To Images" and "Replace All
    // Images" post the render task with their mode; any other answer ends
    // the import.
    static void OnImportModeChosen(const String& answer, std::weak_ptr<NiftiFile> file);
    // Main thread. Nothing for a freed file or without a scene; otherwise
    // the file's volume added to the scene (AddImportedVolume), or "Import
    // Error" told and the scene left as it was.
    static void ImportVolume(std::weak_ptr<NiftiFile> file, ImportMode mode = ImportMode::Append);

    // The open NIfTI prompt; empty when none is.
    static std::shared_ptr<PromptForm> GetCurrentPrompt();

    static constexpr const char* PromptName = "NiftiPromptForm";
    static constexpr const char* PromptUnused = "Nifti Import";
    static constexpr const char* TaskName = "NiftiImport::ImportVolume";
};

// An empty volume of the element group "NifTI Objects".
std::shared_ptr<SeriesVolume> MakeNiftiVolume();

// The file's image as a new NIfTI volume named after the file, with the
// window FromFloatImage gives it; empty when the file has no image or the
// conversion fails. The file's image is only read: the volume gets voxels
// of its own, so the file can be previewed and imported again.
std::shared_ptr<SeriesVolume> MakeVolumeOfFile(const NiftiFile& file);
