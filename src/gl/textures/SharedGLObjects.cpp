/*
 * Runs a GL deletion on the spot or posts it with object and function copied, so the caller may be
 * gone by then.
 */
#include "gl/textures/SharedGLObjects.h"

#include "foundation/threads/RenderTaskQueue.h"
#include "platform/window/GLWindow.h"

void ReleaseSharedGLObject(GLuint object, void (*deleteObject)(GLuint), const char* taskName) {
    if (object == 0) return;
    if (platform::GLWindow::IsContextCurrent()) {
        deleteObject(object);
        return;
    }
    RenderTaskQueue::Post([object, deleteObject] { deleteObject(object); }, taskName);
}
