#pragma once
// The host keyboard seen in the layout of the system's keyboard state: one
// byte per virtual key (platform/VirtualKeys.h), high bit set while held, low
// bit set while a lock key (Caps Lock, Num Lock, Scroll Lock) is on.
#include <array>
#include <cstdint>

namespace platform {

using KeyStateTable = std::array<std::uint8_t, 256>;

// Fills the whole table from the keyboard state of the window's event pump.
// Before any window exists every key reads as released.
void ReadKeyboardState(KeyStateTable& table);

// The virtual key of a host (SDL) scan code; 0 for keys the system has no
// code for.
int VirtualKeyFromScancode(int scancode);

}  // namespace platform
