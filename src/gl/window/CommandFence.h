#pragma once
// Objects one context makes become usable by a context sharing them only
// once the commands that made them have completed: a fence, waited for.
#include "foundation/threads/WorkerThreads.h"
#include "platform/window/GLWindow.h"

namespace GL {

// Blocks until every command issued so far on the calling thread's current
// context has completed (glFinish when no fence can be made). Needs a
// current context.
void WaitForCommandsToComplete();

// The OpenGL worker's hold on the background context handed over by the
// window: made current on the worker, each task ended with the fence above.
GLWorkerContext WorkerContextFor(const platform::GLWindow::BackgroundContext& shared);

}  // namespace GL
