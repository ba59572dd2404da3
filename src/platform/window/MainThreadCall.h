#pragma once
// SDL calls that only the main thread may make (clipboard, cursor, window
// changes): other threads hand them over as render tasks and wait. The main
// thread is the one that started the program and drains the render task
// queue every frame.
#include <chrono>
#include <functional>

#include "foundation/text/String.h"

namespace platform {

// How long a handed-over call may wait for the main thread's next drain.
inline constexpr std::chrono::milliseconds kMainThreadPatience{2000};

// True on the thread that started the program.
bool IsMainThread();

// Runs `call` on the main thread and waits until it has run: at once on the
// main thread, else as the render task `name`. Returns false when the main
// thread did not take it within `patience` (it is not drawing: start-up or
// shutdown); the call then never runs. Never call it while holding a lock a
// render task takes.
bool CallOnMainThread(const String& name, const std::function<void()>& call,
                      std::chrono::milliseconds patience = kMainThreadPatience);

}  // namespace platform
