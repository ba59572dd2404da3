// The key-state table in the layout of virtual-key codes, and the host scan
// codes it is filled from.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <thread>

#include "gl/window/Keyboard.h"
#include "platform/input/VirtualKeys.h"

TEST(Keyboard, ScanCodesBecomeVirtualKeys) {
    const struct {
        SDL_Scancode scancode;
        int virtualKey;
    } cases[] = {
        {SDL_SCANCODE_A, 'A'},          {SDL_SCANCODE_W, 'W'},
        {SDL_SCANCODE_Z, 'Z'},          {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_1, '1'},          {SDL_SCANCODE_9, '9'},
        {SDL_SCANCODE_F1, 0x70},        {SDL_SCANCODE_F12, 0x7B},
        {SDL_SCANCODE_F13, 0x7C},       {SDL_SCANCODE_F24, 0x87},
        {SDL_SCANCODE_KP_0, 0x60},      {SDL_SCANCODE_KP_9, 0x69},
        {SDL_SCANCODE_HOME, 36},        {SDL_SCANCODE_ESCAPE, 27},
        {SDL_SCANCODE_LSHIFT, 0xA0},    {SDL_SCANCODE_RCTRL, 0xA3},
        {SDL_SCANCODE_LALT, 0xA4},      {SDL_SCANCODE_RETURN, 13},
        {SDL_SCANCODE_KP_ENTER, 13},    {SDL_SCANCODE_MUTE, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::VirtualKeyFromScancode(c.scancode), c.virtualKey)
            << SDL_GetScancodeName(c.scancode);
}

TEST(Keyboard, HeldMeansTheHighBit) {
    Keyboard::Init();
    Keyboard::KeyState['W'] = 0x80;
    Keyboard::KeyState[platform::VK_CAPITAL] = 0x01;  // lock on, key up
    EXPECT_TRUE(Keyboard::IsKeyHeld('W'));
    EXPECT_FALSE(Keyboard::IsKeyHeld('S'));
    EXPECT_FALSE(Keyboard::IsKeyHeld(platform::VK_CAPITAL));
    EXPECT_FALSE(Keyboard::IsKeyHeld(-1));
    EXPECT_FALSE(Keyboard::IsKeyHeld(256));
    Keyboard::Init();
    EXPECT_FALSE(Keyboard::IsKeyHeld('W'));
}

TEST(Keyboard, RefreshReplacesTheTableWithTheHostState) {
    // Nobody types at the test machine: after a refresh no key is held, and
    // whatever the table held before is gone.
    Keyboard::KeyState['W'] = 0x80;
    Keyboard::KeyState[platform::VK_SHIFT] = 0x80;
    Keyboard::Refresh();
    for (int vk = 0; vk < 256; ++vk) EXPECT_FALSE(Keyboard::IsKeyHeld(vk)) << vk;
}

TEST(Keyboard, AnotherThreadReadsTheTableWhileTheMainThreadRefreshesIt) {
    // The mouse input thread asks for Shift while the main thread refreshes
    // the table on every key message; the sanitizer build checks the two
    // meet without a race. Nobody types here, so every read says released.
    Keyboard::Init();
    std::atomic<bool> stop{false};
    std::atomic<int> heldSeen{0};
    std::thread reader([&] {
        while (!stop)
            if (Keyboard::IsKeyHeld(platform::VK_SHIFT)) ++heldSeen;
    });
    for (int i = 0; i < 200; ++i) Keyboard::Refresh();
    stop = true;
    reader.join();
    EXPECT_EQ(heldSeen, 0);
}
