#pragma once
// The threads that run named tasks: the OpenGL worker (log "OpenGL"), which
// holds the background OpenGL context that shares objects with the main one,
// the background worker (log "Bkgd"), and a detached thread per RunAsync call.
// The workers run their queue's tasks one at a time in posting order until the
// process ends; nobody stops or joins them.
//
// A task's body runs between the lines "Start: " + name and "Stop: " + name.
// An exception escaping a body never ends its thread: it is caught and logged
// as "Crashed: " + name, and the thread goes on.
#include <cstddef>
#include <functional>

#include "foundation/text/String.h"

// What the OpenGL worker needs from the window layer, which owns the contexts.
// All three are called on the worker thread; an empty function counts as
// failure (no context made current, none current, nothing to flush).
struct GLWorkerContext {
    // Makes the background context current on the calling thread.
    std::function<bool()> makeCurrent;
    // Whether an OpenGL context is current on the calling thread.
    std::function<bool()> isContextCurrent;
    // Flushes the calling thread's OpenGL command stream (glFlush).
    std::function<void()> flush;
};

// Start the workers; called once each, by the window layer once both OpenGL
// contexts exist, the background worker first. Throw std::system_error when
// the thread cannot be created.
void StartBackgroundTaskThread();
void StartGLTaskThread(GLWorkerContext context);
// Whether the OpenGL worker was started: work handed to it gets done.
bool GLTaskThreadStarted();

// Runs the body on a new detached thread of its own; its lines go to the
// fallback log, as the thread opens none. Returns once the thread is started;
// throws std::system_error when it cannot be created.
void RunAsync(String name, std::function<void()> body);
// The same for a body that serves for long (a server's accept loop, an
// association waiting on its peer): the frames do not go on while it runs,
// so whatever it changes on the screen asks for a frame itself.
void RunAsyncService(String name, std::function<void()> body);

// RunAsync threads started and not yet done, a body's captures released
// before its thread counts as done. Tests wait for none to be left before
// the next test changes what those bodies read.
std::size_t RunningAsyncTasks();
