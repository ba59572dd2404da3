// What in-process tests reach through dlsym: the same controls the script
// file gives, the call log, counters, and deliveries a real card would
// never make (forged headers, frames after the input was closed).
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "CardScript.h"
#include "CardState.h"
#include "TestPicture.h"

using namespace rgbxcard;

extern "C" {

// Back to the defaults: nothing loaded or open, no thread, log and
// counters empty.
void RGBXSimReset() { ResetCard(CardScript{}); }

// Resets the card and makes it what `text` says (as a script file would);
// answers the number of lines that did not read.
std::uint32_t RGBXSimScript(const char* text) {
    const ScriptReading reading = ReadCardScript(text ? text : "");
    ResetCard(reading.script);
    return reading.rejectedLines;
}

// The calls since the last reset, one "name arguments" per line. Copies at
// most `capacity` bytes including the closing zero; answers the length the
// whole log needs without it.
std::uint32_t RGBXSimCallLog(char* out, std::uint32_t capacity) {
    CardState& state = State();
    std::string text;
    {
        std::lock_guard held(state.lock);
        for (const std::string& line : state.callLog) text += line + "\n";
    }
    if (out && capacity > 0) {
        const std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
        std::memcpy(out, text.data(), copied);
        out[copied] = 0;
    }
    return std::uint32_t(text.size());
}

// "delivered", "dropped", "loads", "frees", "capturing", "outputBuffers",
// "handedOut" (buffers the program holds), "width", "height", or the name of
// an entry (its calls); 0 for anything else.
std::uint32_t RGBXSimCounter(const char* name) {
    CardState& state = State();
    const std::string key = name ? name : "";
    if (key == "delivered") return state.delivered.load();
    if (key == "dropped") return state.dropped.load();
    std::lock_guard held(state.lock);
    if (key == "loads") return state.loads;
    if (key == "frees") return state.frees;
    if (key == "capturing") return state.capturing ? 1 : 0;
    if (key == "outputBuffers") return state.outputBuffers ? 1 : 0;
    if (key == "width") return state.width;
    if (key == "height") return state.height;
    if (key == "handedOut") {
        std::uint32_t out = 0;
        for (const OutputBuffer& buffer : state.ring) out += buffer.handedOut ? 1 : 0;
        return out;
    }
    const auto found = state.callCounts.find(key);
    return found == state.callCounts.end() ? 0 : found->second;
}

// Makes RGBGetPixelFormat answer `format` whatever was set; 0 undoes it.
void RGBXSimReadBackFormat(std::uint32_t format) {
    CardState& state = State();
    std::lock_guard held(state.lock);
    state.forcedReadBackFormat = format;
}

// Calls the last frame callback ever set, on the calling thread, with a
// header of these values and 64 bytes of pixels. Answers 1 when there was a
// callback to call.
std::uint32_t RGBXSimDeliverHeader(std::int32_t width, std::int32_t height, std::uint16_t bitCount) {
    CardState& state = State();
    rgbx::FrameCapturedFn callback;
    rgbx::Handle input;
    {
        std::lock_guard held(state.lock);
        callback = state.lastFrameFn;
        input = state.lastInput;
    }
    if (!callback) return 0;
    rgbx::BitmapInfoHeader header;
    header.width = width;
    header.height = height;
    header.bitCount = bitCount;
    std::vector<std::uint8_t> pixels(64, 0xAB);
    callback(0, input, &header, pixels.data(), 0);
    return 1;
}

// Calls the last frame callback ever set with a whole test picture of the
// current size, on the calling thread; answers 1 when there was one.
std::uint32_t RGBXSimDeliverFrame() {
    CardState& state = State();
    rgbx::FrameCapturedFn callback;
    rgbx::Handle input;
    std::uint32_t width, height;
    {
        std::lock_guard held(state.lock);
        callback = state.lastFrameFn;
        input = state.lastInput;
        width = state.width;
        height = state.height;
    }
    if (!callback) return 0;
    std::vector<std::uint8_t> pixels;
    DrawTestPicture(pixels, int(width), int(height), 0);
    rgbx::BitmapInfoHeader header;
    header.width = std::int32_t(width);
    header.height = -std::int32_t(height);
    header.imageSize = width * height * 3;
    callback(0, input, &header, pixels.data(), 0);
    return 1;
}

}  // extern "C"
