#pragma once
// The host keyboard seen in the layout of the system's keyboard state: one
// byte per virtual key (platform/VirtualKeys.h), high bit set while held, low
// bit set while a lock key (Caps Lock, Num Lock, Scroll Lock) is on.
#include <array>
#include <cstdint>

namespace platform {

using KeyStateTable = std::array<std::uint8_t, 256>;

// Fills the whole table from the key events handed out so far (NoteKeyEvent):
// each modifier under its left or right code and its side-neutral one, the
// lock keys' toggles as the host has them. Main thread.
void ReadKeyboardState(KeyStateTable& table);

// Records a key going down or up (a host scan code), in the order the
// window's messages are handed out. Main thread.
void NoteKeyEvent(int scancode, bool down);
// Whether the noted events leave the key of that scan code down. Main thread.
bool IsScancodeDown(int scancode);
// Every key released (tests, and a keyboard the window no longer sees).
void ReleaseAllKeys();

// The virtual key of a host (SDL) scan code; 0 for keys the system has no
// code for.
int VirtualKeyFromScancode(int scancode);

}  // namespace platform
