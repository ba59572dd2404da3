#pragma once
// The script that tells the stand-in capture card what to be: one setting
// per line, words separated by blanks, "#" starts a comment.
//
//   inputs N                 number of inputs (1 to 16; 0 = none)
//   signal I TYPE            signal type of input I (1 unless set)
//   size W H                 the capture size at the start
//   limits WMIN WMAX HMIN HMAX
//   rate FPS                 frames per second (1 to 240)
//   reject-width W           RGBTestCaptureWidth refuses this width
//   fail NAME CODE [CALL]    NAME answers CODE: at its CALL-th call only
//                            (1 = the first), at every call without CALL
//   nosignal AT_MS FOR_MS    no frames from AT_MS after the start of the
//                            capture, for FOR_MS; the no-signal callback
//                            fires once when it begins
//   invalid AT_MS A B        the invalid-signal callback fires with A and B
//   resize AT_MS W H         the source changes to W x H
//
// Numbers are unsigned decimal; CODE may also be 0x hexadecimal. Sizes lie
// in 1 to 8192. A line that does not read is skipped and counted.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rgbxcard {

constexpr std::uint32_t MaxInputs = 16;
constexpr std::uint32_t MaxSide = 8192;
constexpr std::uint32_t MaxRate = 240;
// Failures and timed events a script may hold: a hostile script cannot grow
// the card without bound.
constexpr std::size_t MaxFailures = 256;
constexpr std::size_t MaxEvents = 256;
// The longest script file read.
constexpr std::size_t MaxScriptBytes = 64 * 1024;

struct ScriptedFailure {
    std::string name;
    std::uint32_t code = 0;
    std::uint32_t call = 0;  // 0: every call
};

struct TimedEvent {
    enum class Kind { NoSignal, Invalid, Resize };
    Kind kind = Kind::NoSignal;
    std::uint32_t atMs = 0;
    // NoSignal: duration, unused; Invalid: A, B; Resize: width, height.
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

struct CardScript {
    std::uint32_t inputs = 1;
    std::vector<std::uint32_t> signalTypes = std::vector<std::uint32_t>(MaxInputs, 1);
    std::uint32_t width = 1280;
    std::uint32_t height = 720;
    std::uint32_t widthMin = 64;
    std::uint32_t widthMax = 4096;
    std::uint32_t heightMin = 64;
    std::uint32_t heightMax = 4096;
    std::uint32_t rate = 30;
    bool rejectsWidth = false;
    std::uint32_t rejectedWidth = 0;
    std::vector<ScriptedFailure> failures;
    std::vector<TimedEvent> events;  // in the order written
};

struct ScriptReading {
    CardScript script;
    // Lines that were neither blank, a comment nor a setting that reads.
    std::uint32_t rejectedLines = 0;
};

// Reads the settings on top of the defaults. Pure; any text is accepted.
ScriptReading ReadCardScript(std::string_view text);

}  // namespace rgbxcard
