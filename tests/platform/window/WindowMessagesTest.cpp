// SDL events handed out as the system's window messages: the numbers and
// parameters of key, character, size and close messages, and the key state
// kept in the order the messages are handed out.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "platform/input/KeyboardState.h"
#include "platform/input/VirtualKeys.h"
#include "platform/window/WindowMessages.h"
#include "support/GLTestWindow.h"

namespace {

using namespace platform;
using Seen = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;  // message, wParam, lParam's flag bits

// The key code sym stays 0, so a translation under test has only the scancode and the modifiers to
// go by. The modifiers are set by hand and need not agree with the keys pressed earlier.
SDL_Event Key(bool down, SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = modifiers;
    return event;
}

// The tests share one window, one SDL queue and one key state, so each starts by emptying all of
// them.
class WindowMessages : public ::testing::Test {
protected:
    void SetUp() override {
        static_cast<void>(testsupport::TestWindow());
        // The order counts: pumping first brings waiting system events into SDL's queue, flushing
        // then drops them, and draining takes what the message side may still hold. The keys are
        // released last, so nothing drained can press one again.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Drain();
        ReleaseAllKeys();
    }
    void TearDown() override { ReleaseAllKeys(); }

    static std::vector<WindowMessage> Drain() {
        std::vector<WindowMessage> messages;
        WindowMessage message;
        while (PeekWindowMessage(message)) messages.push_back(message);
        return messages;
    }
    // Pushes all events before taking the first message, so the translation sees them waiting
    // together. Of lParam only the two top bits are kept, which leaves the lower bits out of the
    // comparison.
    static std::vector<Seen> Handled(const std::vector<SDL_Event>& events) {
        for (SDL_Event event : events) EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        std::vector<Seen> seen;
        for (const WindowMessage& m : Drain())
            seen.emplace_back(m.message, m.wParam, std::uint32_t(m.lParam) & 0xC0000000u);
        return seen;
    }
};

// Bit 30 says the key was already down before this message, bit 31 that it is going up. A release
// therefore has both, and a first press has neither.
constexpr std::uint32_t kRepeat = 0x40000000u;
constexpr std::uint32_t kReleased = 0xC0000000u;

}  // namespace

// The message numbers are those of Windows: 256 and 257 for a key going down and up, 258 for a
// character, 260 and 261 for the system forms used with Alt. Alt's own release is a 261 although
// its event no longer carries the Alt modifier. VK_F1 + 3 is F4. A key without a virtual key still
// yields a message, with number 0, so one event does not vanish from the sequence.
TEST_F(WindowMessages, KeysBecomeKeyMessagesWithSideNeutralModifiersAndAltMakesThemSystemKeys) {
    const struct {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<Seen> expected;
    } cases[] = {
        {"a key, repeated and released",
         {Key(true, SDL_SCANCODE_W), Key(true, SDL_SCANCODE_W, KMOD_NONE, true), Key(false, SDL_SCANCODE_W)},
         {{256, 'W', 0}, {256, 'W', kRepeat}, {257, 'W', kReleased}}},
        {"right Ctrl", {Key(true, SDL_SCANCODE_RCTRL, KMOD_RCTRL), Key(false, SDL_SCANCODE_RCTRL)},
         {{256, VK_CONTROL, 0}, {257, VK_CONTROL, kReleased}}},
        {"Alt and a key with it",
         {Key(true, SDL_SCANCODE_RALT, KMOD_RALT), Key(true, SDL_SCANCODE_F4, KMOD_RALT),
          Key(false, SDL_SCANCODE_F4, KMOD_RALT), Key(false, SDL_SCANCODE_RALT)},
         {{260, VK_MENU, 0}, {260, VK_F1 + 3, 0}, {261, VK_F1 + 3, kReleased}, {261, VK_MENU, kReleased}}},
        {"Enter gives its character", {Key(true, SDL_SCANCODE_KP_ENTER)}, {{256, VK_RETURN, 0}, {258, 13, 0}}},
        {"Ctrl+Alt+A gives no character",
         {Key(true, SDL_SCANCODE_A, KMOD_LCTRL | KMOD_LALT)}, {{260, 'A', 0}}},
        {"a key without a virtual key", {Key(true, SDL_SCANCODE_MUTE)}, {{0, 0, 0}}},
    };
    // The cases run in one fixture without a reset between them, and some press a key without
    // releasing it. TearDown lifts those keys, so a new case should not count on a clean key
    // state.
    for (const auto& c : cases) EXPECT_EQ(Handled(c.events), c.expected) << c.what;
}

TEST_F(WindowMessages, SizeAndCloseAndTheSessionsEndHaveTheirMessages) {
    SDL_Event size{};
    size.type = SDL_WINDOWEVENT;
    size.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    size.window.data1 = 1000;
    size.window.data2 = 700;
    ASSERT_EQ(SDL_PushEvent(&size), 1);
    std::vector<WindowMessage> messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WindowMessageId::Size);
    // The height is in the upper 16 bits and the width in the lower: 700 is 0x2BC and 1000 is
    // 0x3E8, giving 0x02BC03E8.
    EXPECT_EQ(messages[0].lParam, 700 << 16 | 1000);

    // The copy keeps the window event type; only the kind of window event changes.
    SDL_Event close = size;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Closing the window gives 16 and the end of the session 18, two separate messages in the
    // order of their events.
    EXPECT_EQ(Handled({close, quit}), (std::vector<Seen>{{16, 0, 0}, {18, 0, 0}}));
}

// Press and release are both queued before the first peek. If the state followed the queue, F5
// would already read as up while its key-down is being handled; instead each peek moves the state
// on by one message.
TEST_F(WindowMessages, TheKeyStateFollowsTheMessagesHandedOutNotTheEventsWaiting) {
    SDL_Event down = Key(true, SDL_SCANCODE_F5), up = Key(false, SDL_SCANCODE_F5);
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ASSERT_EQ(SDL_PushEvent(&up), 1);
    KeyStateTable table{};
    WindowMessage message;
    ASSERT_TRUE(PeekWindowMessage(message));
    EXPECT_EQ(message.message, WindowMessageId::KeyDown);
    ReadKeyboardState(table);
    // The high bit of a table entry means the key is held. VK_F1 + 4 is F5.
    EXPECT_EQ(table[VK_F1 + 4] & 0x80, 0x80) << "down while its key-down is handled";
    ASSERT_TRUE(PeekWindowMessage(message));
    EXPECT_EQ(message.message, WindowMessageId::KeyUp);
    ReadKeyboardState(table);
    EXPECT_EQ(table[VK_F1 + 4] & 0x80, 0);
}

namespace {

// SDL's button events have no field for modifiers, so those in a mouse message have to come from
// the key events handed out before it.
SDL_Event Press(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = 30;
    event.button.y = 40;
    return event;
}

}  // namespace

// Each mouse message carries the modifiers held at its own place among the
// events, however late it is handed out: a click between a key's press and
// release has it, one after the release has not.
TEST_F(WindowMessages, MouseMessagesCarryTheModifiersHeldAtTheirMoment) {
    const struct {
        const char* what;
        SDL_Scancode key;
        std::uint32_t bit;
    } cases[] = {
        {"left Shift", SDL_SCANCODE_LSHIFT, MouseKeys::Shift},
        {"right Ctrl", SDL_SCANCODE_RCTRL, MouseKeys::Control},
        {"left Alt", SDL_SCANCODE_LALT, MouseKeys::Alt},
        {"Caps Lock's key", SDL_SCANCODE_CAPSLOCK, MouseKeys::CapsLock},
    };
    for (const auto& c : cases) {
        // All six events wait in the queue before any is taken, and by then the key is up again.
        // Modifiers read from the latest state would be missing from the first click, which lies
        // between the press and the release.
        for (SDL_Event event : {Key(true, c.key), Press(true), Press(false), Key(false, c.key), Press(true), Press(false)})
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        std::vector<std::uint32_t> mouse;
        // The key messages are left out, so four mouse messages remain. For left Shift they carry
        // Left and Shift, then Shift alone as the button rises, then Left alone, then nothing.
        for (const WindowMessage& m : Drain())
            if (m.message >= WindowMessageId::FirstMouse && m.message <= WindowMessageId::LastMouse)
                mouse.push_back(m.wParam);
        EXPECT_EQ(mouse, (std::vector<std::uint32_t>{MouseKeys::Left | c.bit, c.bit, MouseKeys::Left, 0})) << c.what;
    }
}

namespace {

// The buttons mask tells the two kinds of move apart: 0 is a hover, which may be merged, and a
// held button makes it a drag.
SDL_Event Motion(int x, int y, Uint32 buttons = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.state = buttons;
    return event;
}

SDL_Event Wheel() {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 1;
    return event;
}

// Message, and x and y of a move.
using Handed = std::tuple<std::uint32_t, int, int>;

}  // namespace

TEST_F(WindowMessages, HoverMovesWaitingInARowBecomeOneAtTheLastPositionAndNothingElseMergesOrMoves) {
    const Uint32 left = SDL_BUTTON_LMASK;
    // Sixteen events become twelve messages. Hover moves 1 and 2 vanish into 3, 6 into 7 and 10
    // into 11. Moves 8 and 9 stand alone between other events, and 4 and 5 stay apart because the
    // left button is held.
    for (SDL_Event event : {Motion(1, 1), Motion(2, 2), Motion(3, 3), Press(true), Motion(4, 4, left),
                            Motion(5, 5, left), Press(false), Motion(6, 6), Motion(7, 7), Wheel(), Motion(8, 8),
                            Key(true, SDL_SCANCODE_F5), Motion(9, 9), Key(false, SDL_SCANCODE_F5), Motion(10, 10),
                            Motion(11, 11)})
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    std::vector<Handed> handed;
    // Only moves keep their position, x from the lower 16 bits and y from the upper. Clicks, wheel
    // and keys are entered with 0, 0 because just their place in the order is checked, and other
    // messages are passed over.
    for (const WindowMessage& m : Drain()) {
        if (m.message == WindowMessageId::MouseMove)
            handed.emplace_back(m.message, m.lParam & 0xFFFF, (m.lParam >> 16) & 0xFFFF);
        else if ((m.message >= WindowMessageId::FirstMouse && m.message <= WindowMessageId::LastMouse) ||
                 m.message == WindowMessageId::KeyDown || m.message == WindowMessageId::KeyUp)
            handed.emplace_back(m.message, 0, 0);
    }
    // The button's release is written as down + 1 in the list below, the number that follows its
    // press.
    const std::uint32_t move = WindowMessageId::MouseMove, down = WindowMessageId::LeftButtonDown;
    const std::vector<Handed> expected{
        {move, 3, 3},  // the first three as one
        {down, 0, 0},
        {move, 4, 4},  // a drag's path stays whole
        {move, 5, 5},
        {down + 1, 0, 0},
        {move, 7, 7},
        {WindowMessageId::MouseWheel, 0, 0},
        {move, 8, 8},  // not merged across the wheel or the key
        {WindowMessageId::KeyDown, 0, 0},
        {move, 9, 9},
        {WindowMessageId::KeyUp, 0, 0},
        {move, 11, 11},
    };
    EXPECT_EQ(handed, expected);
}
