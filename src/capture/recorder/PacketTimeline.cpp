/*
 * Finds a packet's duration by keeping it back until the next one arrives or the stream ends.
 */
#include "capture/recorder/PacketTimeline.h"

#include <algorithm>
#include <limits>

namespace {

// A gap below `least`, even a negative one, becomes `least`; one beyond 32 bits is capped instead
// of wrapping.
std::uint32_t Between(std::int64_t from, std::int64_t to, std::int64_t least) {
    const std::int64_t duration = std::max(to - from, least);
    return std::uint32_t(std::min<std::int64_t>(duration, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::optional<TimedPacket> PacketTimeline::Add(std::vector<std::uint8_t> packet) {
    // A packet the encoder gives beyond the frames it got follows the one
    // before at the nominal rate.
    std::int64_t time = heldTime_ + nominal_;
    if (!frameTimes_.empty()) {
        time = frameTimes_.front();
        frameTimes_.pop_front();
    }
    std::optional<TimedPacket> released;
    // Starts 1000 and 1500 release the first packet with duration 500.
    if (held_) released = TimedPacket{std::move(*held_), Between(heldTime_, time, 1)};
    held_ = std::move(packet);
    heldTime_ = time;
    return released;
}

std::optional<TimedPacket> PacketTimeline::Finish(std::int64_t endTime) {
    // Frames that gave no packet must not lend their times to later ones.
    frameTimes_.clear();
    if (!held_) return std::nullopt;
    TimedPacket last{std::move(*held_), Between(heldTime_, endTime, nominal_)};
    held_.reset();
    return last;
}
