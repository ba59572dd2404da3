#pragma once
// "Import Volume" of a preview view starts the single-series import, whose
// prompt belongs to the series import; that code sets the hook when the
// program starts. Process-wide; set and called from any thread.
#include <functional>
#include <memory>

class ImportDicomSeries;

using ImportVolumeHook = std::function<void(const std::shared_ptr<ImportDicomSeries>& series)>;

// Replaces the hook; an empty one removes it. Answers the previous hook.
ImportVolumeHook SetImportVolumeHook(ImportVolumeHook hook);

// Calls the hook with the series (which may be empty); nothing without a
// hook. The hook runs on the calling thread, outside the hook's lock.
void AskImportVolume(const std::shared_ptr<ImportDicomSeries>& series);
