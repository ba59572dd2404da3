#pragma once
// What the scene controller needs from the areas above it, and the scene's
// process-wide values that the document and the command line reach down to.
//
// - The body-area series loader: the DICOM series of a body area is read by
//   the import area, which sits above this one, so the document lends the
//   loader when it makes its forms. Without one the DICOM road fails and the
//   bitmap slices serve.
// - Centre on target: the document moves the view to the tumour-mode target
//   while a body area loads; without a hook the request does nothing.
// - The document's current body-area number (0 before a load, -1 after the
//   return home): the controller's change compares against it.
// - The command-line switches that concern the scene; the parser sets them
//   on the main thread before any other thread starts, and nothing writes
//   them afterwards.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/text/String.h"

class BasicVolumeTexture;

// Loads the series of a body area: scans folder (with its trailing
// backslash) and the area's number as decimal text; empty when it fails.
using BodyAreaSeriesLoader = std::function<std::shared_ptr<BasicVolumeTexture>(const String& folder, const String& id)>;

// Any thread; an empty loader removes it.
void SetBodyAreaSeriesLoader(BodyAreaSeriesLoader loader);
// The series through the loader, outside the hook's lock; empty without a
// loader or when it fails.
std::shared_ptr<BasicVolumeTexture> LoadBodyAreaSeries(const String& folder, const String& id);

// Any thread; an empty hook removes it.
void SetCenterOnTargetHook(std::function<void()> hook);
// Calls the hook outside its lock, so the hook may load or draw.
void CenterOnTarget();

// The document's current body area.
extern std::atomic<std::int32_t> CurrentBodyAreaNumber;

// "--no-bodyarea": no structures are loaded with a body area.
extern bool NoBodyArea;
// "--no-bodyareatexture": no scan series is loaded with a body area.
extern bool NoBodyAreaTexture;
// "--no-savefiles": the scene writes none of its documents.
extern bool NoSaveFiles;
