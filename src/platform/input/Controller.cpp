/*
 * Polls the pads on a thread of its own and turns their states into signals. Each round PollPad
 * reads one pad after another, compares it with the state kept from the round before and emits the
 * signals on the polling thread.
 */
#include "platform/input/Controller.h"

#include <cmath>
#include <utility>

#include "foundation/threads/ThreadStart.h"
#include "platform/input/SdlPadSource.h"

// Rescales the radius so that output starts at 0 on the edge of the dead zone, keeping the
// direction: with a dead zone of 0.2, a stick at 0.6 along x gives (0.6 - 0.2) / 0.8 = 0.5. The
// early return also avoids dividing by a zero radius. The dead zone must be below 1.
std::array<double, 2> StickPosition(std::int16_t x, std::int16_t y, double deadZone) {
    const double ax = double(x) / 32767.0;
    const double ay = double(y) / 32767.0;
    const double radius = std::sqrt(ax * ax + ay * ay);
    if (radius <= deadZone) return {0.0, 0.0};
    const double scale = (radius - deadZone) / (1.0 - deadZone) / radius;
    return {ax * scale, ay * scale};
}

Controller::Controller() : Controller(std::make_shared<SdlPadSource>()) {}

Controller::Controller(std::shared_ptr<PadSource> source) : source_(std::move(source)) {
    for (int pad = 0; pad < PadSource::MaximumPads; ++pad) {
        PadState state;
        connected_[std::size_t(pad)] = source_->Read(pad, state);
    }
}

// The loop uses this object, so it must have ended before the members go; the join can last a
// whole poll and sleep.
Controller::~Controller() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void Controller::StartPolling() {
    if (thread_.joinable()) return;
    thread_ = StartThread([this] { PollingLoop(); });
}

void Controller::PollingLoop() {
    running_ = true;
    while (!stop_) {
        Poll();
        std::this_thread::sleep_for(PollInterval);
    }
    running_ = false;
}

void Controller::Poll() {
    for (int pad = 0; pad < PadSource::MaximumPads; ++pad) PollPad(pad);
}

void Controller::PollPad(int pad) {
    PadState& previous = previous_[std::size_t(pad)];
    PadState now;
    if (!source_->Read(pad, now)) {
        connected_[std::size_t(pad)] = false;
        // A pad that returns is compared with a default state, not with what it held before it
        // vanished.
        previous = PadState{};
        return;
    }
    connected_[std::size_t(pad)] = true;

    // Keeps the bits that differ: 0x0003 after 0x0001 gives 0x0002, hence one signal.
    const std::uint16_t changed = now.buttons ^ previous.buttons;
    for (unsigned bit = 0; bit < 16; ++bit) {
        const unsigned mask = 1u << bit;
        if (changed & mask) buttonSignal(ControllerButton(mask), (now.buttons & mask) ? 1.0 : 0.0);
    }
    const auto trigger = [&](std::uint8_t value, std::uint8_t before, ControllerButton code) {
        // A trigger that was above TriggerRepeatAbove is signalled at every poll, even when
        // unchanged.
        if (value != before || before > TriggerRepeatAbove) buttonSignal(code, double(value) / 255.0);
    };
    trigger(now.leftTrigger, previous.leftTrigger, LeftTrigger);
    trigger(now.rightTrigger, previous.rightTrigger, RightTrigger);

    // Sticks are signalled at every poll, moved or not; inside the dead zone as 0, 0.
    const auto left = StickPosition(now.thumbLX, now.thumbLY, LeftDeadZone);
    stickSignal(LeftThumb, left[0], left[1]);
    const auto right = StickPosition(now.thumbRX, now.thumbRY, RightDeadZone);
    stickSignal(RightThumb, right[0], right[1]);
    previous = now;
}
