#pragma once
// Lets a thread of background work (the recording's encoder) yield the
// processors to the window's drawing whenever both want them: the calling
// thread is given a lower scheduling priority. The thread still runs at
// full speed on a processor nobody else wants.
//
// Returns false when the system refused; the thread then runs as before.
namespace platform {
bool LowerThisThreadsPriority();
}
