#pragma once
// Whether a debugger is attached to the process. Foundation cannot ask the
// host itself: start-up installs the platform layer's answer, and until then
// (and in tests that install nothing) the answer is no.
using DebuggerQuery = bool (*)();

void SetDebuggerQuery(DebuggerQuery query);
bool DebuggerAttached();
