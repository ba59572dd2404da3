// The window's event pump: which events reach the key hook and the resize
// hook, and when it reports that the user asked to close.
#include <SDL.h>
#include <gtest/gtest.h>

#include "support/GLTestWindow.h"

namespace {

void PushKey(Uint32 type, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void PushMouseMotion() {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

}  // namespace

TEST(GLWindowEvents, EveryKeyPressAndReleaseReachesTheKeyHook) {
    platform::GLWindow& window = testsupport::TestWindow();
    window.PumpEvents();  // drops whatever the window produced so far

    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT);
    PushMouseMotion();
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
    PushKey(SDL_KEYUP, SDL_SCANCODE_W);
    int keyEvents = 0;
    EXPECT_TRUE(window.PumpEvents({}, [&] { ++keyEvents; }));
    EXPECT_EQ(keyEvents, 3);

    // Without a key hook the keys are simply consumed.
    PushKey(SDL_KEYUP, SDL_SCANCODE_LSHIFT);
    EXPECT_TRUE(window.PumpEvents());
    keyEvents = 0;
    window.PumpEvents({}, [&] { ++keyEvents; });
    EXPECT_EQ(keyEvents, 0);
}

TEST(GLWindowEvents, AQuitRequestEndsThePumpAfterTheQueuedKeys) {
    platform::GLWindow& window = testsupport::TestWindow();
    window.PumpEvents();

    PushKey(SDL_KEYDOWN, SDL_SCANCODE_Q);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    int keyEvents = 0;
    EXPECT_FALSE(window.PumpEvents({}, [&] { ++keyEvents; }));
    EXPECT_EQ(keyEvents, 1);
}

// SDL's X11 back end drops a press handled within 10 ms of the window
// regaining the focus unless this hint holds; the window's start sets it.
TEST(GLWindowEvents, TheWindowKeepsAClickThatBringsTheFocusBack) {
    static_cast<void>(testsupport::TestWindow());
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, SDL_FALSE))
        << "hint: " << (SDL_GetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH) ? SDL_GetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH) : "unset");
}
