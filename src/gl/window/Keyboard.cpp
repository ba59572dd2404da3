#include "gl/window/Keyboard.h"
#include "gl/window/ThreadContract.h"

namespace Keyboard {

platform::KeyStateTable KeyState{};

void Init() { KeyState.fill(0); }

void Refresh() { platform::ReadKeyboardState(KeyState); }

bool IsKeyHeld(int virtualKey) {
    CHECK_MAIN_THREAD();
    if (virtualKey < 0 || virtualKey >= int(KeyState.size())) return false;
    return (KeyState[std::size_t(virtualKey)] & 0x80) != 0;
}

}  // namespace Keyboard
