#pragma once
// A snapshot of the whole keyboard, for code that asks whether a key is held
// (the cameras' movement keys, Shift and Ctrl in text editing). One byte per
// virtual key (platform/VirtualKeys.h), high bit set while held. Written on
// the main thread; read there and on the mouse input thread (a text box's
// Shift+click). The bytes are written and read as relaxed atomics, so the
// mouse input thread may see a table one refresh old, never a torn one.
#include <cstdint>

#include "platform/input/KeyboardState.h"

namespace Keyboard {

// Tests set bytes directly, before any other thread reads them.
extern platform::KeyStateTable KeyState;

// Clears the table.
void Init();
// Reads the host keyboard into the table; the key-message handling and the
// scene controller's per-frame update call it.
void Refresh();
// The high bit of the key's byte; false for codes outside the table. Any
// thread.
bool IsKeyHeld(int virtualKey);

}  // namespace Keyboard
