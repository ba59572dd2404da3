#pragma once
// Gives each encoded packet its duration. The encoder hands out packets in
// the order of the frames it was given, one per frame (a frame may come out
// later than it went in), so each packet takes the start of the oldest frame
// not yet matched. A packet lasts until the next packet's start, so it is
// held until that is known; the last one lasts until the end of the
// recording, and at least one nominal frame so that it shows.
//
// Used by one thread at a time.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

struct TimedPacket {
    std::vector<std::uint8_t> bytes;
    std::uint32_t duration = 0;  // video units, at least 1
};

class PacketTimeline {
public:
    explicit PacketTimeline(std::uint32_t nominalDuration) : nominal_(nominalDuration) {}

    // A frame starting at `time` goes into the encoder.
    void FrameSent(std::int64_t time) { frameTimes_.push_back(time); }
    // Holds `packet`; the packet held before, now that its end is known.
    std::optional<TimedPacket> Add(std::vector<std::uint8_t> packet);
    // The held packet, lasting until `endTime`; nothing is held afterwards.
    std::optional<TimedPacket> Finish(std::int64_t endTime);

private:
    std::uint32_t nominal_;
    std::deque<std::int64_t> frameTimes_;
    std::optional<std::vector<std::uint8_t>> held_;
    std::int64_t heldTime_ = 0;
};
