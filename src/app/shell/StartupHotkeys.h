#pragma once
// The keyboard shortcuts start-up binds before the document exists: Left and
// Right step passive stereo's eye separation, Shift+Escape asks before
// quitting, F1 to F12 only log until the tool forms bind them, and Home
// re-centres the view in VR mode. The handlers run on the main thread.

// Left, Right, Shift+Escape, then F1 to F12 in ascending order.
void RegisterStartupHotkeys();
// Home, bound only once VR has been set up.
void RegisterHomeHotkey();
