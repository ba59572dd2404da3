#pragma once
// The main window's pending messages, one at a time, for the main loop's
// window procedure: what happened, in the window system's neutral terms.
namespace platform {

enum class WindowMessageKind {
    Other,    // nothing the program acts on
    Quit,     // the session asks the program to end (also SIGTERM and SIGINT)
    Close,    // the user closed the window
    Resized,  // the client size changed; the window reports the new size
    Key,      // a key went down or up
};

struct WindowMessage {
    WindowMessageKind kind = WindowMessageKind::Other;
};

// Removes the next pending message of the main thread's queue without
// waiting; false when there is none. Main thread.
bool PeekWindowMessage(WindowMessage& message);

// Keeps the display and the system awake while the program runs (the
// screen saver stays off). Main thread; cheap to repeat.
void KeepDisplayAwake();

}  // namespace platform
