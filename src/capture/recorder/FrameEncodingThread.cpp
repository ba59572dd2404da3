/*
 * Takes frames from a bounded queue through the encoder and the packet timeline into one MP4
 * track, on a thread of its own. One mutex guards the queue, the spare buffers and the flags, and
 * one condition variable serves both directions: it wakes the thread for work and the main thread
 * when the work is done. Pixel buffers travel in a circle from TakeBuffer through Submit and Run
 * back to the spare list. After a failure new frames are refused.
 */
#include "capture/recorder/FrameEncodingThread.h"

#include "capture/encoder/RunEncoderCall.h"
#include "foundation/logging/Log.h"
#include "platform/system/ThreadPriority.h"

namespace {

constexpr const char* kSaveStatusLine = "Mp4 Save Frame Status Returned, Closing Stream: ";
constexpr const char* kSaveStatusLineAtEnd = "Mp4 Save Frame Status Returned, Closing Stream during Exit: ";

}  // namespace

// Both calls keep the bare pointer, so the session has to outlive the thread that uses them.
FrameEncoderCalls TextureEncoderCalls(TextureEncoder* encoder) {
    return {[encoder](const CapturedFrame& frame) {
                return TextureEncoder::EncodePixels(encoder, frame.pixels.data(), frame.width, frame.height,
                                                    frame.bottomRowFirst);
            },
            [encoder] { return TextureEncoder::EndEncode(encoder); }};
}

FrameEncodingThread::FrameEncodingThread(FrameEncoderCalls encoder, Mp4Muxer::Handle* output, int track,
                                         std::size_t capacity, std::uint32_t nominalDuration, std::size_t frameBytes)
    : encoder_(std::move(encoder)), output_(output), track_(track), capacity_(capacity), timeline_(nominalDuration) {
    // One buffer more than the queue holds, for a frame outside it: a capacity of 4 makes 5. When
    // more are out, TakeBuffer returns an empty vector.
    if (frameBytes > 0)
        for (std::size_t i = 0; i < capacity_ + 1; ++i) spareBuffers_.emplace_back(frameBytes);
    // Started last, since Run uses the members set up before it.
    thread_ = std::thread([this] { Run(); });
}

FrameEncodingThread::~FrameEncodingThread() {
    std::int64_t end = 0;
    {
        std::lock_guard hold(lock_);
        // Neither value lies after the last frame's start, so the timeline gives the last packet
        // its nominal duration.
        end = queue_.empty() ? 0 : queue_.back().time;
    }
    Finish(end);
}

std::vector<std::uint8_t> FrameEncodingThread::TakeBuffer() {
    std::lock_guard hold(lock_);
    if (spareBuffers_.empty()) return {};
    std::vector<std::uint8_t> buffer = std::move(spareBuffers_.back());
    spareBuffers_.pop_back();
    return buffer;
}

bool FrameEncodingThread::Submit(CapturedFrame frame) {
    {
        std::lock_guard hold(lock_);
        // Only waiting frames count; the one being encoded has already left the queue.
        if (!failed_ && !finishing_ && queue_.size() < capacity_) {
            queue_.push_back(std::move(frame));
            changed_.notify_all();
            return true;
        }
        // The buffer is kept for the next frame.
        if (spareBuffers_.size() < capacity_ + 1) spareBuffers_.push_back(std::move(frame.pixels));
    }
    ++framesDropped_;
    return false;
}

void FrameEncodingThread::WaitUntilIdle() {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [this] { return (queue_.empty() && !busy_) || !thread_.joinable(); });
}

void FrameEncodingThread::Finish(std::int64_t endTime) {
    {
        std::lock_guard hold(lock_);
        // A second call, such as the destructor's after an explicit Finish, changes nothing, and
        // the first end time stands.
        if (finishing_) return;
        finishing_ = true;
        endTime_ = endTime;
        changed_.notify_all();
    }
    // Joined without the lock, which Run needs to drain the queue.
    if (thread_.joinable()) thread_.join();
    std::lock_guard hold(lock_);
    changed_.notify_all();
}

String FrameEncodingThread::Failure() const {
    std::lock_guard hold(lock_);
    return failure_;
}

void FrameEncodingThread::Run() {
    // The encoder stands in for a graphics card's, which takes nothing from
    // the drawing: on a busy processor the window's frames come first, and a
    // frame the encoder cannot take in time is dropped and counted.
    if (!platform::LowerThisThreadsPriority()) Log("Recorder encoding runs at the window's priority");
    try {
        for (;;) {
            CapturedFrame frame;
            {
                std::unique_lock hold(lock_);
                changed_.wait(hold, [this] { return !queue_.empty() || finishing_; });
                // An empty queue here means that finishing was asked for; frames still queued are
                // handled first.
                if (queue_.empty()) break;
                frame = std::move(queue_.front());
                queue_.pop_front();
                // Set under the same lock as the pop, so WaitUntilIdle cannot take an empty queue
                // for idle while this frame is in hand.
                busy_ = true;
            }
            // After a failure frames are still taken out, unencoded, so that the queue empties and
            // their buffers return.
            if (!failed_) Encode(frame);
            std::lock_guard hold(lock_);
            busy_ = false;
            if (spareBuffers_.size() < capacity_ + 1) spareBuffers_.push_back(std::move(frame.pixels));
            changed_.notify_all();
        }
        if (failed_) return;
        std::int64_t endTime = 0;
        {
            std::lock_guard hold(lock_);
            endTime = endTime_;
        }
        EncodedPackets packets;
        String failure;
        // A failure here is only logged and leaves Failed() false; the packet still held is
        // written below all the same.
        if (!RunEncoderCall([&] { packets = encoder_.end(); }, failure))
            Log("Recording ended by an encoder failure: " + failure);
        for (std::vector<std::uint8_t>& packet : packets)
            if (std::optional<TimedPacket> ready = timeline_.Add(std::move(packet)))
                if (!Write(*ready, kSaveStatusLineAtEnd)) return;
        if (std::optional<TimedPacket> last = timeline_.Finish(endTime)) Write(*last, kSaveStatusLineAtEnd);
    } catch (const std::exception& exception) {
        Log("Crashed: Recorder encoding (" + String(exception.what()) + ")");
        failed_ = true;
    }
}

void FrameEncodingThread::Encode(CapturedFrame& frame) {
    // Noted before encoding, because Add matches the packets that come out with these times in
    // order.
    timeline_.FrameSent(frame.time);
    EncodedPackets packets;
    String failure;
    if (!RunEncoderCall(
            [&] { packets = encoder_.encode(frame); },
            failure)) {
        // What was encoded before stays in the file, the last picture
        // lasting until this frame.
        if (std::optional<TimedPacket> last = timeline_.Finish(frame.time)) Write(*last, kSaveStatusLine);
        Fail("Recording ended by an encoder failure: " + failure);
        return;
    }
    for (std::vector<std::uint8_t>& packet : packets) {
        std::optional<TimedPacket> ready = timeline_.Add(std::move(packet));
        if (ready && !Write(*ready, kSaveStatusLine)) return;
    }
    // Counts frames the encoder accepted, even when it has given no packet for them yet.
    ++framesEncoded_;
}

bool FrameEncodingThread::Write(const TimedPacket& packet, const char* statusLine) {
    const int status = Mp4Muxer::PutSample(output_, track_, packet.bytes.data(), std::uint32_t(packet.bytes.size()),
                                           packet.duration);
    if (status == Mp4Muxer::Ok) return true;
    const String message = statusLine + String(status);
    // Compares the pointers, not the texts, so callers must pass one of the two constants.
    if (statusLine == kSaveStatusLineAtEnd)
        Log(message);
    else
        Fail(message);
    return false;
}

void FrameEncodingThread::Fail(const String& message) {
    std::lock_guard hold(lock_);
    // The first failure is kept. The flag is set after the message, so whoever sees Failed() finds
    // the message in place.
    if (failed_) return;
    failure_ = message;
    failed_ = true;
}
