// The recording's time line from a clock the test sets: which passes
// capture (at most 30 a second, never while paused), where each frame
// starts, how long each packet lasts, and where the video ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture/recorder/PacketTimeline.h"
#include "capture/recorder/RecordingClock.h"

namespace {

constexpr std::int64_t kTicksPerMillisecond = 10000;

// One step of a recording: the time since the step before, and what
// happens then.
enum class Step { Pass, Pause, Resume, Stop };
struct Event {
    int milliseconds;
    Step step;
};

struct TimelineCase {
    const char* name;
    std::vector<Event> events;
    std::vector<std::uint32_t> durations;  // of the captured frames, 1/90000 s
    std::int64_t videoEnd;                 // 1/90000 s
};

// Plays the events through the clock and the packet timeline as the
// recorder does, one packet per captured frame.
std::vector<std::uint32_t> Play(const TimelineCase& test, std::int64_t& videoEnd) {
    RecordingClock clock;
    PacketTimeline timeline(RecordingClock::kFrameDuration);
    std::int64_t now = 123456789;
    clock.Start(now);
    std::vector<std::uint32_t> durations;
    const auto collect = [&](std::optional<TimedPacket> packet) {
        if (packet) durations.push_back(packet->duration);
    };
    for (const Event& event : test.events) {
        now += event.milliseconds * kTicksPerMillisecond;
        switch (event.step) {
        case Step::Pass:
            if (clock.Due(now)) {
                timeline.FrameSent(clock.Capture(now));
                collect(timeline.Add({std::uint8_t(durations.size())}));
            }
            break;
        case Step::Pause: clock.Pause(now); break;
        case Step::Resume: clock.Resume(now); break;
        case Step::Stop:
            videoEnd = clock.VideoTime(now);
            collect(timeline.Finish(videoEnd));
            break;
        }
    }
    return durations;
}

const std::vector<TimelineCase> kCases = {
    {"slow frames last until the next capture",
     {{0, Step::Pass}, {520, Step::Pass}, {530, Step::Pass}, {510, Step::Pass}, {400, Step::Stop}},
     {46800, 47700, 45900, 36000},
     176400},
    {"passes faster than 30 a second capture at most 30",
     {{0, Step::Pass}, {10, Step::Pass}, {10, Step::Pass}, {14, Step::Pass}, {33, Step::Pass}, {1, Step::Pass},
      {34, Step::Stop}},
     {3060, 3060, 3060},
     9180},
    {"exactly one nominal frame later is too early",
     {{0, Step::Pass}, {33, Step::Pass}, {1, Step::Pass}, {100, Step::Stop}},
     {3060, 9000},
     12060},
    {"a pause is left out of the frame around it",
     {{0, Step::Pass}, {50, Step::Pass}, {20, Step::Pause}, {5000, Step::Pass}, {3000, Step::Resume},
      {10, Step::Pass}, {100, Step::Stop}},
     {4500, 2700, 9000},
     16200},
    {"a stop while paused ends the video at the pause",
     {{0, Step::Pass}, {100, Step::Pass}, {60, Step::Pause}, {9000, Step::Stop}},
     {9000, 5400},
     14400},
    {"the last frame shows for at least one nominal frame",
     {{0, Step::Pass}, {40, Step::Pass}, {0, Step::Stop}},
     {3600, 3000},
     3600},
    {"the first frame shows from the start",
     {{700, Step::Pass}, {40, Step::Pass}, {40, Step::Stop}},
     {66600, 3600},
     70200},
};

TEST(RecordingTime, FramesLastUntilTheNextCaptureAndPausesAreLeftOut) {
    for (const TimelineCase& test : kCases) {
        SCOPED_TRACE(test.name);
        std::int64_t videoEnd = -1;
        EXPECT_EQ(Play(test, videoEnd), test.durations);
        EXPECT_EQ(videoEnd, test.videoEnd);
    }
}

TEST(RecordingTime, TheVideoLastsAsLongAsTheRecordingAtAnyFrameRate) {
    // 29.3 s at 1.9 frames a second: 13.8 s, a pause, 15.5 s.
    RecordingClock clock;
    PacketTimeline timeline(RecordingClock::kFrameDuration);
    std::int64_t now = 0, total = 0, recordedMilliseconds = 0;
    clock.Start(now);
    const auto record = [&](std::int64_t milliseconds) {
        for (std::int64_t at = 0; at < milliseconds; at += 526) {
            now += 526 * kTicksPerMillisecond;
            recordedMilliseconds += 526;
            if (!clock.Due(now)) continue;
            timeline.FrameSent(clock.Capture(now));
            if (auto packet = timeline.Add({1})) total += packet->duration;
        }
    };
    record(13800);
    clock.Pause(now);
    now += 7000 * kTicksPerMillisecond;
    clock.Resume(now);
    record(15500);
    if (auto packet = timeline.Finish(clock.VideoTime(now))) total += packet->duration;
    const double seconds = double(total) / RecordingClock::kTimeScale;
    // The stop comes with the last capture, which then shows for one
    // nominal frame.
    EXPECT_NEAR(seconds, double(recordedMilliseconds) / 1000.0 + 1.0 / 30.0, 1e-4);
    EXPECT_GT(recordedMilliseconds, 29000);
}

TEST(RecordingTime, PacketsBeyondTheirFramesFollowAtTheNominalRate) {
    PacketTimeline timeline(3000);
    timeline.FrameSent(0);
    EXPECT_FALSE(timeline.Add({1}).has_value());
    const std::optional<TimedPacket> first = timeline.Add({2});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->duration, 3000u);
    EXPECT_EQ(first->bytes, std::vector<std::uint8_t>{1});
    const std::optional<TimedPacket> last = timeline.Finish(1000);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->duration, 3000u) << "never less than one nominal frame";
    EXPECT_FALSE(timeline.Finish(1000).has_value()) << "nothing held any more";
}

}  // namespace
