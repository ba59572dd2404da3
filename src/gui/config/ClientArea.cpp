#include "gui/config/ClientArea.h"

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/Viewport.h"
#include "gl/window/MainWindow.h"
#include "platform/window/GLWindow.h"

void ResizeClientArea(int width, int height) {
    RenderTaskQueue::PostOrReplace(
        [width, height] {
            if (!GL::Window) return;
            GL::Window->SetClientSize(width, height);
            // The size the window really got, as a size message reports it.
            GL::ResizeWindow(GL::Window->Width(), GL::Window->Height());
        },
        "ResizeClientArea");
}
