#pragma once
// The game-pad reader: polls up to four pads on a thread of its own every
// 10 ms and reports what happens on them through two signals, which
// therefore run on the polling thread.
// - Buttons, as they change: the button's bit with 1.0 pressed, 0.0 released.
// - Triggers, with their position 0..1: on every change, and on every poll
//   while held beyond 30 of 255.
// - Sticks, at every poll, (0, 0) included: the position after the dead
//   zone, its radius rescaled from the dead zone up to 1 onto 0 up to 1.
// A pad that stops answering is skipped; when it comes back it starts from a
// zero state, so every button it holds is reported as pressed.
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <boost/signals2/signal.hpp>

#include "platform/input/PadState.h"

class Controller {
public:
    enum ControllerButton : unsigned {
        DpadUp = 0x0001,
        DpadDown = 0x0002,
        DpadLeft = 0x0004,
        DpadRight = 0x0008,
        Start = 0x0010,
        Back = 0x0020,
        LeftThumb = 0x0040,
        RightThumb = 0x0080,
        LeftShoulder = 0x0100,
        RightShoulder = 0x0200,
        A = 0x1000,
        B = 0x2000,
        X = 0x4000,
        Y = 0x8000,
        LeftTrigger = 0x20000,
        RightTrigger = 0x40000,
    };
    using ButtonSignal = boost::signals2::signal<void(ControllerButton, double)>;
    using StickSignal = boost::signals2::signal<void(ControllerButton, double, double)>;

    // Reads the system's pads.
    Controller();
    // Reads `source` instead.
    explicit Controller(std::shared_ptr<PadSource> source);
    // Stops and joins the polling thread; never from the polling thread.
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Starts the polling thread; called once.
    void StartPolling();
    // One pass over the four pads, as the polling thread makes between its
    // sleeps. Only for a reader whose polling has not started.
    void Poll();

    bool IsConnected(int pad) const { return connected_[std::size_t(pad)].load(); }

    ButtonSignal buttonSignal;
    StickSignal stickSignal;

    static constexpr double LeftDeadZone = 7849.0 / 32767.0;
    static constexpr double RightDeadZone = 8689.0 / 32767.0;
    static constexpr std::chrono::milliseconds PollInterval{10};
    // A trigger held beyond this raw value reports on every poll.
    static constexpr int TriggerRepeatAbove = 30;

private:
    void PollingLoop();
    void PollPad(int pad);

    std::shared_ptr<PadSource> source_;
    std::array<std::atomic<bool>, PadSource::MaximumPads> connected_{};
    // Each pad's state at the previous poll; only the polling thread uses it.
    std::array<PadState, PadSource::MaximumPads> previous_{};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
};

// A stick's axes (each -32767..32767) after the dead zone: (0, 0) inside
// it, otherwise the stick's direction with its radius rescaled from the dead
// zone up to 1 onto 0 up to 1.
std::array<double, 2> StickPosition(std::int16_t x, std::int16_t y, double deadZone);
