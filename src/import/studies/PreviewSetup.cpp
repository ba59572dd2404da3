/*
 * Runs a set-up at once where an OpenGL context is current, and otherwise queues it as a render
 * task.
 */
#include "import/studies/PreviewSetup.h"

#include "foundation/threads/RenderTaskQueue.h"
#include "platform/window/GLWindow.h"

void RunNowOrPostSetup(std::function<void()> setup, const char* taskName) {
    if (platform::GLWindow::IsContextCurrent())
        setup();
    else
        RenderTaskQueue::Post(std::move(setup), taskName);
}
