// The entries of the card's library that behave: loading, inputs and their
// signal types, opening and closing, the settings the program makes when it
// opens an input, starting and stopping, the capture size, the output
// buffers and the default signal handlers. Each logs its call, counts it
// and answers a scripted failure before doing anything.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "CardScript.h"
#include "CardState.h"

using rgbx::Handle;
using namespace rgbxcard;

namespace {

std::string Text(std::uint32_t value) { return std::to_string(value); }
// Handles are logged in decimal: the first input's 0x1000 appears as 4096.
std::string Text(Handle value) { return std::to_string(value); }

// Reads the script file named by VELKORA_RGBX_SCRIPT; true without one.
bool ReadScriptFile(CardScript& script) {
    const char* path = std::getenv("VELKORA_RGBX_SCRIPT");
    // An unset or empty variable leaves the caller's script as it was.
    if (!path || !*path) return true;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string text;
    // The one extra byte tells a file of exactly 65536 bytes, which is accepted, from a longer
    // one, which is refused instead of being cut off.
    text.resize(MaxScriptBytes + 1);
    file.read(text.data(), std::streamsize(text.size()));
    const std::size_t got = std::size_t(file.gcount());
    if (got > MaxScriptBytes) return false;
    text.resize(got);
    // The file's settings replace the whole script, starting again from the defaults. The count of
    // rejected lines is not passed on.
    script = ReadCardScript(text).script;
    return true;
}

// A handle is good only while its input is open: with input 2 open, 0x1002 passes and 0x1001 does
// not.
bool IsOpenInput(const CardState& state, Handle input) { return state.inputOpen && input == state.input; }

}  // namespace

extern "C" {

std::uint32_t RGBLoad(Handle* library) {
    CardState& state = State();
    std::lock_guard held(state.lock);
    // Checked against the script in force before the file is read, so a failure that the file sets
    // for RGBLoad can first apply to a later call.
    if (const std::uint32_t code = Called(state, "RGBLoad", "")) return code;
    if (!library) return ErrorBadHandle;
    // Starts from the current script, so that settings made through RGBXSimScript survive a load
    // when no file is named. A file that cannot be read leaves the state unchanged.
    CardScript script = state.script;
    if (!ReadScriptFile(script)) return ErrorScriptUnreadable;
    state.script = script;
    // Takes the size back to the script's, undoing earlier width and height settings or a resize.
    state.width = script.width;
    state.height = script.height;
    state.loaded = true;
    ++state.loads;
    *library = LibraryHandle;
    return 0;
}

std::uint32_t RGBFree(Handle library) {
    CardState& state = State();
    std::unique_lock held(state.lock);
    if (const std::uint32_t code = Called(state, "RGBFree", Text(library))) return code;
    // Loading sets a flag and does not nest: after two loads one free unloads the card, and a
    // second free answers ErrorBadHandle.
    if (!state.loaded || library != LibraryHandle) return ErrorBadHandle;
    if (state.frameThread.joinable()) StopFrames(held);
    state.inputOpen = false;
    state.input = 0;
    state.loaded = false;
    ++state.frees;
    return 0;
}

std::uint32_t RGBGetNumberOfInputs(std::uint32_t* count) {
    CardState& state = State();
    std::lock_guard held(state.lock);
    if (const std::uint32_t code = Called(state, "RGBGetNumberOfInputs", "")) return code;
    if (!state.loaded) return ErrorNotLoaded;
    // A null pointer is accepted here and in the other getters; the call succeeds and writes
    // nothing.
    if (count) *count = state.script.inputs;
    return 0;
}

std::uint32_t RGBGetInputSignalType(std::uint32_t input, std::uint32_t* type, std::uint32_t* width,
                                    std::uint32_t* height, std::uint32_t* refreshRate) {
    CardState& state = State();
    std::lock_guard held(state.lock);
    if (const std::uint32_t code = Called(state, "RGBGetInputSignalType", Text(input))) return code;
    if (!state.loaded) return ErrorNotLoaded;
    // Takes an index, not a handle, and needs no open input. The check also keeps the index inside
    // signalTypes as long as inputs does not exceed MaxInputs.
    if (input >= state.script.inputs) return ErrorBadInput;
    if (type) *type = state.script.signalTypes[input];
    // Every input reports the source's size, offset by its index, so that a
    // test sees which input's size came back.
    if (width) *width = state.width + input;
    // At 1280 by 720, input 2 reports 1282 by 722. The base is the current size, so a resize shows
    // here too.
    if (height) *height = state.height + input;
    if (refreshRate) *refreshRate = state.script.rate;
    return 0;
}

std::uint32_t RGBOpenInput(std::uint32_t input, Handle* handle) {
    CardState& state = State();
    std::lock_guard held(state.lock);
    if (const std::uint32_t code = Called(state, "RGBOpenInput", Text(input))) return code;
    if (!state.loaded) return ErrorNotLoaded;
    // With a script of no inputs, index 0 still opens and index 1 is refused, so opening can be
    // tested apart from the count.
    if (input >= state.script.inputs && !(input == 0 && state.script.inputs == 0)) return ErrorBadInput;
    if (!handle) return ErrorBadHandle;
    state.inputOpen = true;
    state.inputIndex = input;
    // One input is open at a time: opening input 1 after input 0 makes the handle 0x1001, and
    // 0x1000 is refused from then on.
    state.input = FirstInputHandle + input;
    state.outputBuffers = true;
    // Buffers still out from earlier use count as free again, so a new opening begins with the
    // full ring.
    for (OutputBuffer& buffer : state.ring) buffer.handedOut = false;
    *handle = state.input;
    return 0;
}

std::uint32_t RGBCloseInput(Handle input) {
    CardState& state = State();
    std::unique_lock held(state.lock);
    if (const std::uint32_t code = Called(state, "RGBCloseInput", Text(input))) return code;
    if (!IsOpenInput(state, input)) return ErrorBadHandle;
    // The thread ends before the callbacks are cleared, so a frame already under way is finished
    // first. lastFrameFn stays set for the simulator's late deliveries.
    if (state.frameThread.joinable()) StopFrames(held);
    state.inputOpen = false;
    state.input = 0;
    state.frameFn = nullptr;
    state.noSignalFn = nullptr;
    state.invalidFn = nullptr;
    return 0;
}

// Defines a setter that runs its second argument as a statement after the failure and handle
// checks, with the lock held. That statement can use value and state, and may return a code of its
// own. The entry's name is turned into the text for the log and the scripted failures, so the two
// cannot differ.
#define RGBX_SET_ON_INPUT(name, field)                                        \
    std::uint32_t name(Handle input, std::uint32_t value) {                   \
        CardState& state = State();                                           \
        std::lock_guard held(state.lock);                                     \
        if (const std::uint32_t code = Called(state, #name, Text(input) + " " + Text(value))) return code; \
        if (!IsOpenInput(state, input)) return ErrorBadHandle;                \
        field;                                                                \
        return 0;                                                             \
    }

// Frame dropping, down-scaling and cropping are accepted and have no effect
// on the picture.
RGBX_SET_ON_INPUT(RGBSetFrameDropping, static_cast<void>(value))
RGBX_SET_ON_INPUT(RGBSetDownScaling, static_cast<void>(value))
RGBX_SET_ON_INPUT(RGBEnableCropping, static_cast<void>(value))
RGBX_SET_ON_INPUT(RGBSetPixelFormat, state.pixelFormat = value)

std::uint32_t RGBGetPixelFormat(Handle input, std::uint32_t* format) {
    CardState& state = State();
    std::lock_guard held(state.lock);
    if (const std::uint32_t code = Called(state, "RGBGetPixelFormat", Text(input))) return code;
    if (!IsOpenInput(state, input)) return ErrorBadHandle;
    // Zero means no override, so a read-back of 0 cannot be forced over a format that was set.
    // Opening an input does not reset the format.
    if (format) *format = state.forcedReadBackFormat ? state.forcedReadBackFormat : state.pixelFormat;
    return 0;
}

std::uint32_t RGBSetFrameCapturedFn(Handle input, rgbx::FrameCapturedFn callback, Handle user) {
    CardState& state = State();
    std::lock_guard held(state.lock);
    if (const std::uint32_t code = Called(state, "RGBSetFrameCapturedFn", Text(input) + " " + Text(user))) return code;
    if (!IsOpenInput(state, input)) return ErrorBadHandle;
    // A running capture picks up the change on its next pass, because the thread copies the
    // callback and user value under the lock. Null stops the pictures but not the timed events.
    state.frameFn = callback;
    state.frameUser = user;
    // Clearing the callback leaves the remembered one alone, so RGBXSimDeliverFrame and
    // RGBXSimDeliverHeader can still call it.
    if (callback) {
        state.lastFrameFn = callback;
        state.lastInput = input;
    }
    return 0;
}

std::uint32_t RGBSetNoSignalFn(Handle input, rgbx::NoSignalFn callback, Handle user) {
    CardState& state = State();
    std::lock_guard held(state.lock);
    if (const std::uint32_t code = Called(state, "RGBSetNoSignalFn", Text(input) + " " + Text(user))) return code;
    if (!IsOpenInput(state, input)) return ErrorBadHandle;
    // Null only silences the notice; a scripted gap still holds the frames back.
    state.noSignalFn = callback;
    state.noSignalUser = user;
    return 0;
}

std::uint32_t RGBSetInvalidSignalFn(Handle input, rgbx::InvalidSignalFn callback, Handle user) {
    CardState& state = State();
    std::lock_guard held(state.lock);
    if (const std::uint32_t code = Called(state, "RGBSetInvalidSignalFn", Text(input) + " " + Text(user))) return code;
    if (!IsOpenInput(state, input)) return ErrorBadHandle;
    // The thread passes this callback the event's two values unchanged, and the frames go on.
    state.invalidFn = callback;
    state.invalidUser = user;
    return 0;
}

std::uint32_t RGBStartCapture(Handle input) {
    CardState& state = State();
    std::lock_guard held(state.lock);
    if (const std::uint32_t code = Called(state, "RGBStartCapture", Text(input))) return code;
    if (!IsOpenInput(state, input)) return ErrorBadHandle;
    // The frame callback has to be set before the start; the other two callbacks are optional.
    if (!state.frameFn) return ErrorNoCallback;
    // Starting twice succeeds without a second thread. After a stop, a new start measures time
    // afresh, so the timed events fire again.
    if (!state.capturing) StartFrames(state);
    return 0;
}

// Waits for the delivering thread, as a real library may: a caller that
// holds a lock its frame callback takes would wait for ever.
std::uint32_t RGBStopCapture(Handle input) {
    CardState& state = State();
    std::unique_lock held(state.lock);
    if (const std::uint32_t code = Called(state, "RGBStopCapture", Text(input))) return code;
    if (!IsOpenInput(state, input)) return ErrorBadHandle;
    // A thread cannot join itself, so a stop made inside a callback on the delivering thread is
    // answered with an error and the capture goes on.
    if (state.frameThread.get_id() == std::this_thread::get_id()) return ErrorOwnThread;
    if (state.frameThread.joinable()) StopFrames(held);
    return 0;
}

// Defines a getter that evaluates its expression under the lock, after the same checks as the
// setters.
#define RGBX_GET_ON_INPUT(name, expression)                                   \
    std::uint32_t name(Handle input, std::uint32_t* value) {                  \
        CardState& state = State();                                           \
        std::lock_guard held(state.lock);                                     \
        if (const std::uint32_t code = Called(state, #name, Text(input))) return code; \
        if (!IsOpenInput(state, input)) return ErrorBadHandle;                \
        if (value) *value = (expression);                                     \
        return 0;                                                             \
    }

// Limits and rate come from the script; width and height come from the state, because setters and
// resize events change them.
RGBX_GET_ON_INPUT(RGBGetCaptureWidthMaximum, state.script.widthMax)
RGBX_GET_ON_INPUT(RGBGetCaptureWidthMinimum, state.script.widthMin)
RGBX_GET_ON_INPUT(RGBGetCaptureWidth, state.width)
RGBX_GET_ON_INPUT(RGBGetCaptureHeightMaximum, state.script.heightMax)
RGBX_GET_ON_INPUT(RGBGetCaptureHeightMinimum, state.script.heightMin)
RGBX_GET_ON_INPUT(RGBGetCaptureHeight, state.height)
RGBX_GET_ON_INPUT(RGBGetFrameRate, state.script.rate)
RGBX_GET_ON_INPUT(RGBGetCaptureState, state.capturing ? 1u : 0u)

std::uint32_t RGBTestCaptureWidth(Handle input, std::uint32_t width) {
    CardState& state = State();
    std::lock_guard held(state.lock);
    if (const std::uint32_t code = Called(state, "RGBTestCaptureWidth", Text(input) + " " + Text(width))) return code;
    if (!IsOpenInput(state, input)) return ErrorBadHandle;
    // Both limits are allowed: with the defaults 64 and 4096 pass, while 63 and 4097 are refused.
    if (width < state.script.widthMin || width > state.script.widthMax) return ErrorOutOfRange;
    // Only this test knows the rejected width; RGBSetCaptureWidth checks the limits alone and
    // accepts it.
    if (state.script.rejectsWidth && width == state.script.rejectedWidth) return ErrorOutOfRange;
    return 0;
}

// The early return leaves the old size in place. A running capture draws the new size from its
// next pass. Resize events write the size directly, without these limits.
RGBX_SET_ON_INPUT(RGBSetCaptureWidth,
                  if (value < state.script.widthMin || value > state.script.widthMax) return ErrorOutOfRange;
                  state.width = value)
RGBX_SET_ON_INPUT(RGBSetCaptureHeight,
                  if (value < state.script.heightMin || value > state.script.heightMax) return ErrorOutOfRange;
                  state.height = value)

std::uint32_t RGBUseOutputBuffers(Handle input, std::uint32_t on) {
    CardState& state = State();
    std::lock_guard held(state.lock);
    if (const std::uint32_t code = Called(state, "RGBUseOutputBuffers", Text(input) + " " + Text(on))) return code;
    if (!IsOpenInput(state, input)) return ErrorBadHandle;
    state.outputBuffers = on != 0;
    // Turning the buffers off frees the whole ring, so a buffer returned afterwards answers
    // ErrorUnknownBuffer.
    if (!state.outputBuffers)
        for (OutputBuffer& buffer : state.ring) buffer.handedOut = false;
    return 0;
}

std::uint32_t RGBChainOutputBuffer(Handle input, const void* header, const void* pixels) {
    CardState& state = State();
    std::lock_guard held(state.lock);
    // Not logged: it comes once per frame. Counted, and failures apply.
    const std::uint32_t number = ++state.callCounts["RGBChainOutputBuffer"];
    // Repeats the matching rule of Called, which cannot be used here because it also writes the
    // log.
    for (const ScriptedFailure& failure : state.script.failures)
        if (failure.name == "RGBChainOutputBuffer" && (failure.call == 0 || failure.call == number))
            return failure.code;
    if (!IsOpenInput(state, input) || !header) return ErrorBadHandle;
    // The pixel address identifies the buffer; the header only has to be non-null and is not read.
    // Returning the same buffer twice without a new delivery in between fails the second time,
    // because its mark is already gone.
    for (OutputBuffer& buffer : state.ring)
        if (buffer.handedOut && buffer.pixels.data() == pixels) {
            buffer.handedOut = false;
            return 0;
        }
    return ErrorUnknownBuffer;
}

std::uint32_t RGBNoSignal(Handle input) {
    CardState& state = State();
    std::lock_guard held(state.lock);
    // Records the call and answers a scripted failure only; the handle is not checked and no state
    // of the input changes.
    return Called(state, "RGBNoSignal", Text(input));
}

std::uint32_t RGBInvalidSignal(Handle input, std::uint32_t horizontal, std::uint32_t vertical) {
    CardState& state = State();
    std::lock_guard held(state.lock);
    // Like RGBNoSignal, this only records: handle 4096 with 5 and 7 is logged as RGBInvalidSignal
    // 4096 5 7.
    return Called(state, "RGBInvalidSignal", Text(input) + " " + Text(horizontal) + " " + Text(vertical));
}

}  // extern "C"
