#pragma once
// The recorder's encoding thread. The main thread reads each captured frame
// back into a buffer of pixels and hands it over; this thread converts and
// encodes it and writes the packets to the MP4 file, each lasting until the
// next frame (PacketTimeline). The queue between them is bounded: when it
// is full the frame is dropped and counted, so the window never waits for
// the encoder. Finish drains the queue, ends the stream and joins.
//
// Threads: Submit, TakeBuffer, WaitUntilIdle and Finish come from the main
// thread (the recorder, under its lock); the counters and the failure may be
// read from any thread. While the thread runs it is the only user of the
// encoder's session and of the MP4 handle; the main thread closes the file
// after Finish.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/encoder/TextureEncoder.h"
#include "capture/mp4/Mp4Muxer.h"
#include "capture/recorder/PacketTimeline.h"
#include "foundation/text/String.h"

struct CapturedFrame {
    std::vector<std::uint8_t> pixels;  // RGBA rows, top row first unless bottomRowFirst
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t time = 0;  // start on the video's time line
    // Rows as OpenGL reads a framebuffer; the encoder turns them upright.
    bool bottomRowFirst = false;
};

// What the thread encodes with: a frame to its packets, and the end of the
// stream to the packets still inside. Either raises the encoder's
// exceptions (Exception, NVENCException) on failure.
struct FrameEncoderCalls {
    std::function<EncodedPackets(const CapturedFrame&)> encode;
    std::function<EncodedPackets()> end;
};

// The calls of a texture encoder's session.
FrameEncoderCalls TextureEncoderCalls(TextureEncoder* encoder);

class FrameEncodingThread {
public:
    // `frameBytes`: the size of one frame's pixels. The buffers the queue
    // can hold are made here, when the recording starts, so that no frame
    // of the window waits for fresh memory to be cleared.
    FrameEncodingThread(FrameEncoderCalls encoder, Mp4Muxer::Handle* output, int track, std::size_t capacity,
                        std::uint32_t nominalDuration, std::size_t frameBytes = 0);
    // Finishes at the last frame's end if Finish was not called.
    ~FrameEncodingThread();
    FrameEncodingThread(const FrameEncodingThread&) = delete;
    FrameEncodingThread& operator=(const FrameEncodingThread&) = delete;

    // A buffer for the next frame, one the thread is done with when there
    // is one (pixel buffers of a whole picture are worth keeping).
    std::vector<std::uint8_t> TakeBuffer();
    // Queues `frame`; false when it was dropped: the queue is full, or the
    // thread stopped after a failure.
    bool Submit(CapturedFrame frame);
    // Waits until every frame queued so far is encoded and written.
    void WaitUntilIdle();
    // Encodes what is queued, ends the stream (its last packet lasting until
    // `endTime`) and joins; nothing the second time.
    void Finish(std::int64_t endTime);

    std::uint64_t FramesEncoded() const { return framesEncoded_.load(); }
    std::uint64_t FramesDropped() const { return framesDropped_.load(); }
    // A failure that ended the encoding before Finish, and its log line.
    bool Failed() const { return failed_.load(); }
    String Failure() const;

private:
    void Run();
    void Encode(CapturedFrame& frame);
    // False when the write failed; `during` names the phase in the status line.
    bool Write(const TimedPacket& packet, const char* statusLine);
    void Fail(const String& message);

    const FrameEncoderCalls encoder_;
    Mp4Muxer::Handle* const output_;
    const int track_;
    const std::size_t capacity_;
    PacketTimeline timeline_;

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<CapturedFrame> queue_;
    std::vector<std::vector<std::uint8_t>> spareBuffers_;
    bool busy_ = false;
    bool finishing_ = false;
    std::int64_t endTime_ = 0;
    String failure_;

    std::atomic<bool> failed_{false};
    std::atomic<std::uint64_t> framesEncoded_{0};
    std::atomic<std::uint64_t> framesDropped_{0};
    std::thread thread_;
};
