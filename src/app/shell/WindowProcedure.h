#pragma once
// What the main window's messages do, one message at a time, on the main
// thread: closing and the session's end stop the main loop, a new client
// size re-sizes the viewport cells, keys refresh the keyboard table.
#include "platform/window/WindowMessages.h"

void WindowProcedure(const platform::WindowMessage& message);
