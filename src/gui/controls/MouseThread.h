#pragma once
// Marks the stretch of a thread during which mouse handlers run. Handlers
// run on the mouse input thread, which has no GL context, so the drawing
// helpers check in debug builds that they are not reached from one.
class MouseHandlerScope {
public:
    MouseHandlerScope();
    ~MouseHandlerScope();
    MouseHandlerScope(const MouseHandlerScope&) = delete;
    MouseHandlerScope& operator=(const MouseHandlerScope&) = delete;
};

// Whether the calling thread is inside a MouseHandlerScope.
bool IsInMouseHandler();
