#pragma once
// Selecting a structure from VR: the controllers' tools, the slice window,
// the hierarchy browser and the links of text panels all end here. The
// document is asked only when the structure differs from the last one
// selected from VR; the text window (registered once it exists) is shown
// every time, so a user can bring back the page they closed.
#include <cstdint>
#include <memory>

class Control3D;

// Selects the structure with this uid. Any thread (the VR input thread).
void SelectVRElement(std::int32_t uid);
// The uid last handed to the document from VR; 0 before the first.
std::int32_t LastVRSelectedElement();
// The window shown by every selection; empty for none. Any thread.
void SetVRSelectionWindow(std::weak_ptr<Control3D> window);
// The window registered now (empty for none). Any thread.
std::weak_ptr<Control3D> GetVRSelectionWindow();
// Forgets the last uid (a new VR session; tests). The window stays: the VR
// document that registered it is built once for the process.
void ResetVRSelection();
