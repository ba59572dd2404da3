/*
 * Keeps the simulated card's single state, records calls against the scripted failures, and runs
 * the thread that draws and delivers frames. Entries lock the state and start or stop the thread;
 * the thread takes the same lock to decide what a pass does, then releases it before calling into
 * the program. What the callbacks need is therefore copied out while the lock is held.
 */
#include "CardState.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include "TestPicture.h"

namespace rgbxcard {

namespace {

// The call log keeps the latest calls; a capture that runs for hours must
// not grow it without bound.
constexpr std::size_t MaxLoggedCalls = 20000;

using Clock = std::chrono::steady_clock;

// The negative height marks rows stored from the top down, as in a Windows bitmap header. The
// image size has no row padding: 1280 by 720 gives 2764800 bytes.
void FillHeader(rgbx::BitmapInfoHeader& header, std::uint32_t width, std::uint32_t height) {
    header = rgbx::BitmapInfoHeader{};
    header.width = std::int32_t(width);
    header.height = -std::int32_t(height);
    header.bitCount = 24;
    header.imageSize = width * height * 3;
    header.xPelsPerMeter = 3000;
    header.yPelsPerMeter = 3000;
}

// The delivering thread: one frame per period of the scripted rate, the
// timed events as their moment passes. A frame finds no free buffer while
// the program holds all of them; it is dropped.
void FrameLoop(CardState& state) {
    const Clock::time_point start = Clock::now();
    std::vector<bool> fired;
    std::uint64_t noSignalUntil = 0;
    std::uint32_t counter = 0;
    std::uint64_t index = 0;
    std::vector<std::uint8_t> spare;
    for (;;) {
        std::unique_lock held(state.lock);
        const auto period = std::chrono::microseconds(1000000 / state.script.rate);
        // Deadlines count from the start, so a slow callback causes no lasting drift: at rate 30
        // the period is 33333 microseconds and index 3 is due at 99999. A late pass does not wait,
        // but still checks the stop flag first.
        if (state.wake.wait_until(held, start + period * index, [&] { return state.stopThread; })) return;
        ++index;
        const std::uint64_t now =
            std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        // RGBLoad can replace the script while this thread runs, so the flags are fitted to the
        // event list on every pass.
        fired.resize(state.script.events.size(), false);
        std::vector<std::function<void()>> calls;
        const rgbx::Handle input = state.input;
        for (std::size_t i = 0; i < state.script.events.size(); ++i) {
            const TimedEvent& event = state.script.events[i];
            if (fired[i] || event.atMs > now) continue;
            fired[i] = true;
            switch (event.kind) {
                case TimedEvent::Kind::NoSignal:
                    // Overlapping gaps keep the later end: 1000 for 500 ends at 1500, and a later
                    // 1200 for 100 does not shorten it.
                    noSignalUntil = std::max(noSignalUntil, std::uint64_t(event.atMs) + event.first);
                    if (auto fn = state.noSignalFn)
                        calls.push_back([fn, input, user = state.noSignalUser] { fn(0, input, user); });
                    break;
                case TimedEvent::Kind::Invalid:
                    if (auto fn = state.invalidFn)
                        calls.push_back([fn, input, user = state.invalidUser, a = event.first, b = event.second] {
                            fn(0, input, a, b, user);
                        });
                    break;
                case TimedEvent::Kind::Resize:
                    state.width = event.first;
                    state.height = event.second;
                    break;
            }
        }
        OutputBuffer* buffer = nullptr;
        const bool picture = now >= noSignalUntil && state.frameFn;
        if (picture) {
            for (OutputBuffer& candidate : state.ring)
                if (!candidate.handedOut) {
                    buffer = &candidate;
                    break;
                }
            // A pass inside a no-signal gap or without a frame callback is not counted as dropped.
            // Without output buffers nothing is marked, so the first free buffer serves again.
            if (!buffer) state.dropped.fetch_add(1);
            else if (state.outputBuffers) buffer->handedOut = true;
        }
        const rgbx::FrameCapturedFn frameFn = state.frameFn;
        const rgbx::Handle user = state.frameUser;
        const std::uint32_t width = state.width, height = state.height;
        held.unlock();

        for (const auto& call : calls) call();
        if (!buffer) continue;
        // Only this thread writes the ring's pixels, and a buffer handed out
        // is not written until it comes back. Without output buffers the
        // program copies each frame inside the callback.
        DrawTestPicture(spare, int(width), int(height), counter++);
        {
            std::lock_guard again(state.lock);
            // Swapped under the lock because RGBChainOutputBuffer compares these pixel addresses;
            // spare takes over the old storage for the next drawing.
            buffer->pixels.swap(spare);
            FillHeader(buffer->header, width, height);
        }
        frameFn(0, input, &buffer->header, buffer->pixels.data(), user);
        state.delivered.fetch_add(1);
    }
}

}  // namespace

CardState& State() {
    static CardState state;
    return state;
}

std::uint32_t Called(CardState& state, const char* name, const std::string& arguments) {
    const std::uint32_t number = ++state.callCounts[name];
    if (state.callLog.size() >= MaxLoggedCalls) state.callLog.erase(state.callLog.begin());
    state.callLog.push_back(arguments.empty() ? std::string(name) : std::string(name) + " " + arguments);
    // Counting starts at 1 and the first matching entry wins, so the order of the failures
    // matters.
    for (const ScriptedFailure& failure : state.script.failures)
        if (failure.name == name && (failure.call == 0 || failure.call == number)) return failure.code;
    return 0;
}

void StartFrames(CardState& state) {
    // Cleared before the thread exists, or its first wait could see an old stop and return at
    // once.
    state.stopThread = false;
    state.capturing = true;
    state.frameThread = std::thread([&state] { FrameLoop(state); });
}

// Enters and leaves with the lock held but gives it up for the join, since the thread needs it to
// see the stop flag. Other entries may change the state meanwhile.
void StopFrames(std::unique_lock<std::mutex>& held) {
    CardState& state = State();
    state.capturing = false;
    state.stopThread = true;
    std::thread thread = std::move(state.frameThread);
    held.unlock();
    state.wake.notify_all();
    if (thread.joinable()) thread.join();
    held.lock();
}

void ResetCard(const CardScript& script) {
    CardState& state = State();
    std::unique_lock held(state.lock);
    if (state.frameThread.joinable()) StopFrames(held);
    state.script = script;
    state.loaded = false;
    state.loads = state.frees = 0;
    state.callLog.clear();
    state.callCounts.clear();
    state.inputOpen = false;
    state.input = 0;
    state.pixelFormat = 0;
    state.forcedReadBackFormat = 0;
    state.width = script.width;
    state.height = script.height;
    state.outputBuffers = true;
    for (OutputBuffer& buffer : state.ring) buffer.handedOut = false;
    state.frameFn = nullptr;
    state.noSignalFn = nullptr;
    state.invalidFn = nullptr;
    state.lastFrameFn = nullptr;
    state.lastInput = 0;
    state.delivered = 0;
    state.dropped = 0;
}

}  // namespace rgbxcard
