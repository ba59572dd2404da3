/*
 * Deletes a GL object at once when the caller has a current context, otherwise posts the deletion
 * as a render task.
 */
#include "gl/SharedGLObjects.h"

#include "foundation/RenderTaskQueue.h"
#include "platform/GLWindow.h"

void ReleaseSharedGLObject(GLuint object, void (*deleteObject)(GLuint), const char* taskName) {
    if (object == 0) return;
    if (platform::GLWindow::IsContextCurrent()) {
        deleteObject(object);
        return;
    }
    RenderTaskQueue::Post([object, deleteObject] { deleteObject(object); }, taskName);
}
