#pragma once
// What the main window's messages do, one message at a time, on the main
// thread:
// - mouse messages go to the mouse input thread while the document ("Doc")
//   is there (right and middle double clicks never);
// - a key-down goes to the focused control as its virtual key + 256, then to
//   the hot keys unless it is Shift, Ctrl or Alt; a character goes to the
//   focused control as its code; every key message refreshes the key state;
//   Print Screen requests a screenshot; Alt+F4 closes;
// - closing the window or the session's end stops the main loop;
// - a new client size re-sizes the viewport cells and re-lays out the
//   document;
// - the keep-alive timer keeps the relay servers' connections, the caret
//   timer blinks the caret;
// - a drop posts one "DragDropFilesEvent" task to the OpenGL worker, which
//   hands the files to the document's FilesDropped.
#include "platform/window/WindowMessages.h"

void WndProc(const platform::WindowMessage& message);
