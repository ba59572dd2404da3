#pragma once
// The stand-in card's one state: what the script made it, what the program
// opened and set, the ring of output buffers and the thread that delivers
// frames. Everything below is guarded by `lock`, except the counters.
// Callbacks into the program are always made without the lock held: the
// program's frame callback hands its buffer back through an entry that takes
// it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CardScript.h"
#include "capture/input/RgbxApi.h"

namespace rgbxcard {

// Codes the card answers beyond 0.
constexpr std::uint32_t ErrorNotLoaded = 0x20001;
constexpr std::uint32_t ErrorBadHandle = 0x20002;
constexpr std::uint32_t ErrorOutOfRange = 0x20003;
constexpr std::uint32_t ErrorBadInput = 0x20004;
constexpr std::uint32_t ErrorUnknownBuffer = 0x20005;
constexpr std::uint32_t ErrorScriptUnreadable = 0x20006;
constexpr std::uint32_t ErrorNoCallback = 0x20007;
constexpr std::uint32_t ErrorOwnThread = 0x20008;

// The handles the card hands out.
constexpr rgbx::Handle LibraryHandle = 0x5100;
constexpr rgbx::Handle FirstInputHandle = 0x1000;

// Output buffers in the ring.
constexpr int RingSize = 3;

struct OutputBuffer {
    std::vector<std::uint8_t> pixels;
    rgbx::BitmapInfoHeader header;
    bool handedOut = false;
};

struct CardState {
    std::mutex lock;
    std::condition_variable wake;

    CardScript script;
    bool loaded = false;
    std::uint32_t loads = 0;
    std::uint32_t frees = 0;
    std::vector<std::string> callLog;
    std::map<std::string, std::uint32_t> callCounts;

    bool inputOpen = false;
    std::uint32_t inputIndex = 0;
    rgbx::Handle input = 0;
    std::uint32_t pixelFormat = 0;
    std::uint32_t forcedReadBackFormat = 0;  // 0: the format set
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool outputBuffers = true;
    OutputBuffer ring[RingSize];

    rgbx::FrameCapturedFn frameFn = nullptr;
    rgbx::NoSignalFn noSignalFn = nullptr;
    rgbx::InvalidSignalFn invalidFn = nullptr;
    rgbx::Handle frameUser = 0, noSignalUser = 0, invalidUser = 0;
    // The last callbacks ever set, kept after the input closes, so that a
    // test can play a library that calls back when it should not.
    rgbx::FrameCapturedFn lastFrameFn = nullptr;
    rgbx::Handle lastInput = 0;

    bool capturing = false;
    bool stopThread = false;
    std::thread frameThread;

    std::atomic<std::uint32_t> delivered{0};
    std::atomic<std::uint32_t> dropped{0};
};

CardState& State();

// Counts the call, writes "name args" into the call log and answers the
// code a scripted failure has for this call (0 when none). Lock held.
std::uint32_t Called(CardState& state, const char* name, const std::string& arguments);

// Starts the delivering thread; lock held.
void StartFrames(CardState& state);
// Ends the delivering thread and waits for it. Takes the lock itself; the
// caller must not hold it.
void StopFrames(std::unique_lock<std::mutex>& held);

// Back to the script's defaults with nothing open; a running thread ends.
void ResetCard(const CardScript& script);

}  // namespace rgbxcard
