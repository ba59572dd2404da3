#pragma once
// The raw mouse messages the window's event handling queues for the mouse
// input thread, numbered as the window system of the stored documents and
// tools numbers them. The first parameter carries the buttons held when the
// message was made (and, for the wheel, the step in its high 16 bits); the
// second the client position, x in the low and y in the high 16 bits.
#include <cstdint>

namespace MouseMessage {

constexpr std::uint32_t Move = 512;
constexpr std::uint32_t LeftDown = 513;
constexpr std::uint32_t LeftUp = 514;
constexpr std::uint32_t LeftDoubleClick = 515;
constexpr std::uint32_t RightDown = 516;
constexpr std::uint32_t RightUp = 517;
constexpr std::uint32_t RightDoubleClick = 518;
constexpr std::uint32_t MiddleDown = 519;
constexpr std::uint32_t MiddleUp = 520;
constexpr std::uint32_t MiddleDoubleClick = 521;
constexpr std::uint32_t Wheel = 522;

// Button bits of the first parameter.
constexpr std::uint32_t LeftButton = 0x0001;
constexpr std::uint32_t RightButton = 0x0002;
constexpr std::uint32_t MiddleButton = 0x0010;
// Modifier bits of the first parameter: the keys held when the message was
// made (Caps Lock: its key held).
constexpr std::uint32_t ShiftKey = 0x0004;
constexpr std::uint32_t ControlKey = 0x0008;
constexpr std::uint32_t AltKey = 0x0100;
constexpr std::uint32_t CapsLockKey = 0x0200;

// The second parameter for a client position.
constexpr std::int32_t Position(int x, int y) {
    return std::int32_t((std::uint32_t(y) & 0xFFFFu) << 16 | (std::uint32_t(x) & 0xFFFFu));
}

// The first parameter of a wheel message: the step (120 a notch) and the
// buttons held.
constexpr std::uint32_t WheelParameter(int step, std::uint32_t buttons) {
    return (std::uint32_t(step) & 0xFFFFu) << 16 | (buttons & 0xFFFFu);
}

}  // namespace MouseMessage

struct QueuedMouseMessage {
    bool valid = false;
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::int32_t lParam = 0;
};
