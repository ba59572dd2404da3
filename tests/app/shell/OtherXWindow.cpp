/*
 * Opens its own connection to the X server, maps one small window there and moves the keyboard
 * focus to it on request. The constructor returns once the window is mapped, or at once without a
 * display, and the destructor closes the connection.
 */
#include "app/shell/OtherXWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace testsupport {

struct OtherXWindow::State {
    Display* display = nullptr;
    Window window = 0;
};

OtherXWindow::OtherXWindow() : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.display = XOpenDisplay(nullptr);
    if (!s.display) return;
    const int screen = DefaultScreen(s.display);
    const int size = 40;
    // On a 1920 x 1080 screen the window's top left lies at 1880, 1040.
    s.window = XCreateSimpleWindow(s.display, RootWindow(s.display, screen), DisplayWidth(s.display, screen) - size,
                                   DisplayHeight(s.display, screen) - size, size, size, 0,
                                   BlackPixel(s.display, screen), WhitePixel(s.display, screen));
    // StructureNotifyMask brings the MapNotify awaited below; without it the loop would never end.
    XSelectInput(s.display, s.window, ExposureMask | FocusChangeMask | StructureNotifyMask);
    XMapRaised(s.display, s.window);
    // Mapped before anything asks for its focus: focus on an unmapped window
    // is an error.
    for (XEvent event;;) {
        XNextEvent(s.display, &event);
        if (event.type == MapNotify && event.xmap.window == s.window) break;
    }
}

OtherXWindow::~OtherXWindow() {
    if (!state_->display) return;
    if (state_->window) XDestroyWindow(state_->display, state_->window);
    XCloseDisplay(state_->display);
}

bool OtherXWindow::Open() const { return state_->display && state_->window; }

bool OtherXWindow::TakeFocus() {
    State& s = *state_;
    if (!Open()) return false;
    XSetInputFocus(s.display, s.window, RevertToParent, CurrentTime);
    // Xlib may still hold the request in its buffer; XSync sends it and waits until the server has
    // processed it.
    XSync(s.display, False);
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(s.display, &focused, &revert);
    return focused == s.window;
}

}  // namespace testsupport
