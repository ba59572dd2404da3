#pragma once
// The main window's pending messages, one at a time, for the main loop's
// window procedure. The window system's events arrive in the numbers and
// parameters of the system's window messages, which the rest of the program
// is written against: mouse messages with the held buttons in the first
// parameter and the client position in the second, key messages with
// virtual-key codes, characters as Latin-1 codes, and so on.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

namespace WindowMessageId {

constexpr std::uint32_t None = 0;  // an event the program does not act on
constexpr std::uint32_t Size = 5;  // lParam: client width | height << 16
constexpr std::uint32_t Close = 16;
constexpr std::uint32_t Quit = 18;  // the session ends (also SIGTERM, SIGINT)
constexpr std::uint32_t KeyDown = 256;  // wParam: virtual key
constexpr std::uint32_t KeyUp = 257;
constexpr std::uint32_t Char = 258;  // wParam: character code below 256
constexpr std::uint32_t SysKeyDown = 260;  // a key-down with Alt held, or Alt itself
constexpr std::uint32_t SysKeyUp = 261;
constexpr std::uint32_t Timer = 275;  // wParam: timer id
// 512..522: the mouse. wParam: MouseKeys bits (a wheel's step, 120 a notch,
// in its high word); lParam: client x | y << 16. Each button has its down,
// up and double-click message in that order.
constexpr std::uint32_t FirstMouse = 512;
constexpr std::uint32_t MouseMove = 512;
constexpr std::uint32_t LeftButtonDown = 513;
constexpr std::uint32_t RightButtonDown = 516;
constexpr std::uint32_t MiddleButtonDown = 519;
constexpr std::uint32_t MouseWheel = 522;
constexpr std::uint32_t LastMouse = 522;
constexpr std::uint32_t DropFiles = 563;  // `files` holds the batch

}  // namespace WindowMessageId

// Button and modifier bits of a mouse message's first parameter: the keys
// held when the event happened, not when a thread gets round to it. Alt and
// Caps Lock (its key held, whatever its lock state) are this program's own
// bits beside the system's.
namespace MouseKeys {
constexpr std::uint32_t Left = 0x0001;
constexpr std::uint32_t Right = 0x0002;
constexpr std::uint32_t Shift = 0x0004;
constexpr std::uint32_t Control = 0x0008;
constexpr std::uint32_t Middle = 0x0010;
constexpr std::uint32_t Alt = 0x0100;
constexpr std::uint32_t CapsLock = 0x0200;
}  // namespace MouseKeys

// Key messages' second parameter: repeat count 1, the previous-state bit
// for an auto-repeat, the transition bit for a release.
constexpr std::int32_t kKeyRepeatBit = 1 << 30;
constexpr std::uint32_t kKeyReleaseBit = 1u << 31;

struct WindowMessage {
    std::uint32_t message = WindowMessageId::None;
    std::uint32_t wParam = 0;
    std::int32_t lParam = 0;
    // The dropped files of one drop, full paths as the window system gave
    // them (UTF-8).
    std::vector<std::string> files;
};

// Removes the next pending message of the main thread's queue without
// waiting; false when there is none. Every window-system event hands out at
// least one message (one the program ignores has WindowMessageId::None);
// one event may give several, a key-down and its character for instance.
// Key events are noted in the key state (platform/input/KeyboardState.h)
// when their messages are handed out. Main thread.
bool PeekWindowMessage(WindowMessage& message);
// Waits until a message is pending or `milliseconds` have passed, whichever
// comes first, removing nothing; true when one is pending. Main thread.
bool WaitForWindowMessage(int milliseconds);

// Keeps the display and the system awake while the program runs (the
// screen saver stays off). Main thread; cheap to repeat.
void KeepDisplayAwake();

}  // namespace platform
