#pragma once
// A snapshot of the whole keyboard, for code that asks whether a key is held
// (the cameras' movement keys, Shift and Ctrl in text editing). One byte per
// virtual key (platform/VirtualKeys.h), high bit set while held. Written and
// read on the main thread only, so it has no lock.
#include <cstdint>

#include "platform/input/KeyboardState.h"

namespace Keyboard {

extern platform::KeyStateTable KeyState;

// Clears the table.
void Init();
// Reads the host keyboard into the table; the key-message handling and the
// scene controller's per-frame update call it.
void Refresh();
// The high bit of the key's byte; false for codes outside the table.
bool IsKeyHeld(int virtualKey);

}  // namespace Keyboard
