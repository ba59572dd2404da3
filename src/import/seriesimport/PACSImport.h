#pragma once
// The road of one DICOM series, chosen in a preview, into the scene. It
// runs on three threads in turn:
//
// - the mouse input thread asks how to import (AskImportMode: the modal
//   prompt "PACSPromptForm") and takes the answer (OnImportModeChosen);
//   the scene stays as it is until the new volume exists;
// - the main thread checks the series and the scene in the render task
//   "PACSImport::ImportVolume" (ImportVolume);
// - the OpenGL worker loads the series, makes the volume, adds it to the
//   scene (for "Replace All Images" in place of the scene's volumes, which
//   a refused or failed import keeps) and records the import
//   (LoadSeriesVolume, a task of the same name), behind the progress form
//   "SeriesProgressBarForm".
//
// The series crosses the threads as a weak pointer: each step holds it only
// while it runs, and a series freed in between ends the import silently.
// Failures are told through the message box (the log keeps them without
// one).
#include <memory>

#include "foundation/text/String.h"
#include "import/seriesimport/ModalImportPrompt.h"

class ImportDicomSeries;
class PromptForm;

class PACSImport {
public:
    // Mouse input thread. Opens the prompt unless the series is gone or a
    // prompt is open already: it becomes the current prompt, the root's
    // modal control and a child of the document, shown in front.
    static void AskImportMode(std::weak_ptr<ImportDicomSeries> series);
    // Mouse input thread, the prompt's answer. With a document the prompt
    // is detached, the modal control and the current prompt cleared (the
    // prompt hides itself afterwards). "Append To Images" and "Replace All
    // Images" post the render task with their mode; any other answer ends
    // the import.
    static void OnImportModeChosen(const String& answer, std::weak_ptr<ImportDicomSeries> series);
    // Main thread. Logs the series and its study, refreshes their flags,
    // refuses a series that is not monochrome ("Import Error") and an import
    // without a scene ("Error"), else posts LoadSeriesVolume to the worker.
    static void ImportVolume(std::weak_ptr<ImportDicomSeries> series, ImportMode mode = ImportMode::Append);
    // OpenGL worker. Checks the scene again, loads the series behind the
    // progress form, adds the volume to the scene (AddImportedVolume: in
    // place of the scene's volumes for Replace, placed where it is seen)
    // and records the import.
    static void LoadSeriesVolume(std::shared_ptr<ImportDicomSeries> series, ImportMode mode = ImportMode::Append);

    // The open prompt; empty when none is.
    static std::shared_ptr<PromptForm> GetCurrentPrompt();

    // The prompt's texts.
    static const char* const PromptMessage;
    static const char* const AppendAnswer;
    static const char* const ReplaceAnswer;
    static const char* const CancelAnswer;
};
