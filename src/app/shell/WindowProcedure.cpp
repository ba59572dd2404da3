#include "app/shell/WindowProcedure.h"

#include "app/state/AppState.h"
#include "gl/view/Viewport.h"
#include "gl/window/Keyboard.h"
#include "gl/window/MainWindow.h"
#include "platform/window/GLWindow.h"

void WindowProcedure(const platform::WindowMessage& message) {
    switch (message.kind) {
        case platform::WindowMessageKind::Quit:
        case platform::WindowMessageKind::Close:
            AppRunning = false;
            break;
        case platform::WindowMessageKind::Resized:
            if (GL::Window) GL::ResizeWindow(GL::Window->Width(), GL::Window->Height());
            break;
        case platform::WindowMessageKind::Key:
            Keyboard::Refresh();
            break;
        case platform::WindowMessageKind::Other:
            break;
    }
}
