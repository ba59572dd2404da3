#pragma once
// The system's game pads through SDL's game-controller layer, mapped onto
// the XInput layout: SDL's buttons to XInput's bits, the y axes turned so
// that up is positive, the triggers from 0..32767 to 0..255. Pads are read
// from the reader's own thread while SDL's event pump on the main thread
// also updates them, so every read holds SDL's joystick lock.
#include <array>
#include <cstdint>

#include "platform/input/PadState.h"

struct _SDL_GameController;

class SdlPadSource : public PadSource {
public:
    SdlPadSource();
    ~SdlPadSource() override;
    SdlPadSource(const SdlPadSource&) = delete;
    SdlPadSource& operator=(const SdlPadSource&) = delete;

    bool Read(int pad, PadState& state) override;

private:
    bool subsystemStarted_ = false;
    // The controller opened for each pad index, if any.
    std::array<_SDL_GameController*, MaximumPads> opened_{};
};

// The XInput bit of an SDL game-controller button (SDL_GameControllerButton);
// 0 for a button XInput has no bit for.
std::uint16_t XInputButtonBit(int sdlButton);
// An SDL trigger axis (0..32767) as XInput's trigger byte (0..255).
std::uint8_t XInputTriggerByte(std::int16_t sdlAxis);
// An SDL y axis (down positive) as XInput's (up positive).
std::int16_t XInputStickY(std::int16_t sdlAxis);
