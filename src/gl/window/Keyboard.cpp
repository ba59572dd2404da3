/*
 * Copies the platform's key table into a shared one byte by byte and answers held-key queries from
 * that copy, so a key change shows only after the next refresh.
 */
#include "gl/window/Keyboard.h"

#include <atomic>

namespace Keyboard {

platform::KeyStateTable KeyState{};

namespace {

void Store(const platform::KeyStateTable& table) {
    for (std::size_t i = 0; i < table.size(); ++i)
        std::atomic_ref<std::uint8_t>(KeyState[i]).store(table[i], std::memory_order_relaxed);
}

}  // namespace

void Init() { Store(platform::KeyStateTable{}); }

void Refresh() {
    // Filled locally first, so the platform call does not write the shared bytes directly.
    platform::KeyStateTable fresh{};
    platform::ReadKeyboardState(fresh);
    Store(fresh);
}

bool IsKeyHeld(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= int(KeyState.size())) return false;
    const std::uint8_t byte =
        std::atomic_ref<std::uint8_t>(KeyState[std::size_t(virtualKey)]).load(std::memory_order_relaxed);
    return (byte & 0x80) != 0;
}

}  // namespace Keyboard
