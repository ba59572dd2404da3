#pragma once
// The time line of one recording: which main-loop passes capture a frame
// (at most 30 a second), where each captured frame starts on the video's
// time line, and where the video ends. A frame lasts until the next one, so
// the video lasts as long as the recording did, whatever the frame rate the
// window reached; time spent paused is left out. Times in are the
// recorder's clock (100-nanosecond ticks), times out are the video track's
// units (1/90000 s).
//
// Used by the main thread only.
#include <cstdint>

class RecordingClock {
public:
    static constexpr std::uint32_t kTimeScale = 90000;
    // One nominal frame at 30 a second, in the video's units.
    static constexpr std::uint32_t kFrameDuration = 3000;
    // Frames closer together than this are not captured.
    static constexpr std::int64_t kFrameTicks = 333330;

    void Start(std::int64_t now);
    // Whether a pass at `now` captures a frame: the first pass after the
    // start does, later ones when more than one nominal frame has passed
    // since the last capture. Never while paused.
    bool Due(std::int64_t now) const;
    // Marks a capture at `now`; the frame's start on the video's time line.
    // The first frame starts at 0: it shows what was there when the
    // recording started.
    std::int64_t Capture(std::int64_t now);
    void Pause(std::int64_t now);
    void Resume(std::int64_t now);
    bool Paused() const { return paused_; }
    // The video's time line at `now`, pauses left out (a pause not yet
    // resumed ends it at the moment of the pause).
    std::int64_t VideoTime(std::int64_t now) const;

private:
    std::int64_t start_ = 0;
    std::int64_t pausedTicks_ = 0;
    std::int64_t pauseStart_ = 0;
    std::int64_t lastCapture_ = 0;
    bool paused_ = false;
    bool captured_ = false;
};
