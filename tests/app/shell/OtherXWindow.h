#pragma once
// A window of another X client, as a second program on the user's desktop:
// a small one in a corner of the screen that can take the keyboard focus
// away from the program. Kept apart so that Xlib's macros stay out of the
// tests' other headers.
#include <memory>

namespace testsupport {

class OtherXWindow {
public:
    // Maps a 40 x 40 window at the screen's lower right corner; Open is
    // false without a display.
    OtherXWindow();
    ~OtherXWindow();
    OtherXWindow(const OtherXWindow&) = delete;
    OtherXWindow& operator=(const OtherXWindow&) = delete;

    bool Open() const;
    // Gives it the keyboard focus and returns once the server has done so;
    // false when the focus is elsewhere after that.
    bool TakeFocus();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace testsupport
