#include "gui/keys/HotkeyManager.h"

#include <tuple>

#include "gl/window/Keyboard.h"
#include "platform/input/VirtualKeys.h"

bool HotkeyManager::HotkeyInfo::operator<(const HotkeyInfo& other) const {
    return std::tie(key, shift, alt, ctrl) < std::tie(other.key, other.shift, other.alt, other.ctrl);
}

std::shared_ptr<HotkeyManager> HotkeyManager::Instance() {
    static std::shared_ptr<HotkeyManager> instance = std::make_shared<HotkeyManager>();
    return instance;
}

void HotkeyManager::Register(int key, bool alt, bool shift, bool ctrl, Handler handler) {
    const HotkeyInfo info{key, ctrl, alt, shift};
    std::lock_guard hold(lock_);
    handlers_[info] = std::move(handler);
    counts_[info] = 0;
}

void HotkeyManager::OnKeyDown(int virtualKey) {
    // The table is kept in the order the key messages arrived, so a key
    // pressed and released faster than the frames still reads as held here.
    if (!Keyboard::IsKeyHeld(virtualKey)) return;
    Fire(virtualKey);
}

void HotkeyManager::FireHome() { Fire(platform::VK_HOME); }

unsigned int HotkeyManager::Count(const HotkeyInfo& info) const {
    std::lock_guard hold(lock_);
    const auto found = counts_.find(info);
    return found == counts_.end() ? 0 : found->second;
}

void HotkeyManager::Fire(int virtualKey) {
    HotkeyInfo info{virtualKey, Keyboard::IsKeyHeld(platform::VK_CONTROL), Keyboard::IsKeyHeld(platform::VK_MENU),
                    Keyboard::IsKeyHeld(platform::VK_SHIFT)};
    unsigned int count = 0;
    Handler handler;
    {
        std::lock_guard hold(lock_);
        count = ++counts_[info];
        const auto found = handlers_.find(info);
        if (found == handlers_.end()) return;
        // A copy: the handler may register its own key again, which would
        // destroy the stored one while it runs.
        handler = found->second;
    }
    // Outside the lock: a handler posts work and takes other locks, under
    // which other code registers keys; holding this one meanwhile would
    // take the two in both orders.
    if (handler) handler(info, count);
}
