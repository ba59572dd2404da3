#pragma once
// One mouse event as every handler of the GUI and the cameras receive it: a
// plain value, copied freely. Positions are in GUI units in the frame the
// receiver expects (a control gets events in its parent's frame).
#include <array>
#include <cstdint>

struct MouseEventArgs {
    double x = 0;
    double y = 0;
    double z = 0;  // 0 for mouse input; 3D pointers use it
    double dx = 0;
    double dy = 0;
    double dz = 0;
    bool leftButton = false;
    bool rightButton = false;
    bool middleButton = false;
    bool leftChanged = false;
    bool rightChanged = false;
    bool middleChanged = false;
    double wheel = 0;  // +1 or -1 for a wheel event
    bool dragStart = false;
    bool wasDrag = false;
    bool consumed = false;
    // The modifier keys held when the event happened (Caps Lock: its key
    // held). Read these, not the keyboard: by the time the mouse input
    // thread handles a quick Ctrl+click the key may be up again.
    bool shiftKey = false;
    bool controlKey = false;
    bool altKey = false;
    bool capsLockKey = false;
    // 0 none, 1 move or press, 2/3/4 left/right/middle release,
    // 5/6/7 left/right/middle drag, 8 wheel.
    std::int32_t type = 0;
    std::int32_t previousType = 0;

    MouseEventArgs() = default;
    MouseEventArgs(double px, double py, double pz) : x(px), y(py), z(pz) {}
    explicit MouseEventArgs(const std::array<double, 3>& position)
        : x(position[0]), y(position[1]), z(position[2]) {}

    std::array<double, 3> GetPosition() const { return {x, y, z}; }
};

// The event types.
namespace MouseEventType {
constexpr std::int32_t None = 0;
constexpr std::int32_t Move = 1;
constexpr std::int32_t LeftRelease = 2;
constexpr std::int32_t RightRelease = 3;
constexpr std::int32_t MiddleRelease = 4;
constexpr std::int32_t LeftDrag = 5;
constexpr std::int32_t RightDrag = 6;
constexpr std::int32_t MiddleDrag = 7;
constexpr std::int32_t Wheel = 8;
}  // namespace MouseEventType
