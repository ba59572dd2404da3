#pragma once
// The caret's blink phase: the window toggles it at the system's caret blink
// time, and every text drawn with a caret shows it only while it is set.
#include <atomic>

extern std::atomic<bool> CaretVisible;
