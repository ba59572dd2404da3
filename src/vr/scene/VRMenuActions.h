#pragma once
// What the menu's actions do in the VR scene, for the controller (tracked
// device index) whose menu chose them: the tools, the dome and floor, the
// clip-plane lock, gaze, the drawing, the three windows, and the presenter
// and recorder forms through their hooks (VRFormActions.h). Runs on the VR
// input thread.
#include "vr/menus/VRActionRegistry.h"

void RunVRSceneAction(VRAction action, int controller);

// Makes RunVRSceneAction the registry's handler. VRDocument::Initialize
// calls it.
void InstallVRSceneActions();
