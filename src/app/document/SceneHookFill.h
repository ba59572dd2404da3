#pragma once
// The scene controller's hooks into the areas above it, filled when the
// document makes its forms: the tumour-target centring goes to the primary
// document, a body area's DICOM series is read by the import area's
// SeriesSet, a preview's "Import Volume" asks the series import's prompt,
// and the tool forms select structures and build their menus through the
// document.
void FillSceneHooks();
