/*
 * Turns what SDL knows of a pad into a PadState. The constructor starts SDL's game-controller
 * subsystem, and whether that worked decides if Read and the destructor do anything. Read opens a
 * controller when its index first answers, keeps the handle in opened_ for later polls and drops
 * it once the pad detaches, so plugging and unplugging need no event handling. The XInput
 * functions are stateless conversions that Read applies to the raw values.
 */
#include "platform/input/SdlPadSource.h"

#include <SDL.h>

#include <algorithm>

#include "platform/input/Controller.h"
#include "platform/system/LibraryStartupAllocations.h"

namespace {

// The SDL controller for joystick `index` when it is a game controller.
SDL_GameController* OpenController(int index) {
    // Pad numbers are SDL joystick indexes, so a joystick that is no game controller leaves its
    // number unanswered rather than passing it to the next device.
    if (index >= SDL_NumJoysticks() || !SDL_IsGameController(index)) return nullptr;
    return SDL_GameControllerOpen(index);
}

}  // namespace

std::uint16_t XInputButtonBit(int sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return Controller::A;
        case SDL_CONTROLLER_BUTTON_B: return Controller::B;
        case SDL_CONTROLLER_BUTTON_X: return Controller::X;
        case SDL_CONTROLLER_BUTTON_Y: return Controller::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return Controller::Back;
        case SDL_CONTROLLER_BUTTON_START: return Controller::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return Controller::LeftThumb;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return Controller::RightThumb;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Controller::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Controller::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Controller::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Controller::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Controller::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Controller::DpadRight;
        default: return 0;
    }
}

std::uint8_t XInputTriggerByte(std::int16_t sdlAxis) {
    const int clamped = std::clamp(int(sdlAxis), 0, 32767);
    // Adding 16383, half the divisor, rounds to the nearest step: 16384 gives 128 where plain
    // division would give 127, 32767 gives 255, and 64 or less gives 0.
    return std::uint8_t((clamped * 255 + 16383) / 32767);
}

std::int16_t XInputStickY(std::int16_t sdlAxis) {
    // -32768 has no positive twin in 16 bits.
    return std::int16_t(std::min(32767, -int(sdlAxis)));
}

SdlPadSource::SdlPadSource() {
    // SDL opens its D-Bus connection here and keeps it for the process.
    const LibraryStartupAllocations kept;
    subsystemStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlPadSource::~SdlPadSource() {
    // SDL counts subsystem starts, so only a start that succeeded may be paired with a quit. The
    // handles are closed first, while the subsystem still runs.
    if (!subsystemStarted_) return;
    SDL_LockJoysticks();
    for (SDL_GameController*& controller : opened_) {
        if (controller) SDL_GameControllerClose(controller);
        controller = nullptr;
    }
    SDL_UnlockJoysticks();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlPadSource::Read(int pad, PadState& state) {
    if (!subsystemStarted_ || pad < 0 || pad >= MaximumPads) return false;
    SDL_LockJoysticks();
    // The getters below return the values of the latest update, so it has to come before them.
    SDL_GameControllerUpdate();
    SDL_GameController*& controller = opened_[std::size_t(pad)];
    // A detached handle never comes back to life. Clearing the slot lets the same pass open
    // whatever now sits at this index.
    if (controller && !SDL_GameControllerGetAttached(controller)) {
        SDL_GameControllerClose(controller);
        controller = nullptr;
    }
    if (!controller) controller = OpenController(pad);
    const bool attached = controller != nullptr;
    if (attached) {
        // The button bits are OR-ed in, so the caller's old state must be cleared first. With no
        // pad attached, the state is left untouched.
        state = PadState{};
        for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button)
            if (SDL_GameControllerGetButton(controller, SDL_GameControllerButton(button)))
                state.buttons |= XInputButtonBit(button);
        state.leftTrigger = XInputTriggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        state.rightTrigger = XInputTriggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        state.thumbLX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
        state.thumbLY = XInputStickY(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
        state.thumbRX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
        state.thumbRY = XInputStickY(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    }
    SDL_UnlockJoysticks();
    return attached;
}
