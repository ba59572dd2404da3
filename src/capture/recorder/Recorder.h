#pragma once
// The video recorder: one or more OpenGL sources (framebuffers, or eye
// textures drawn through the lens warp) side by side into one RGBA texture
// on the graphics card, read back at most 30 times a second, encoded to
// H.264 on an encoding thread of its own (FrameEncodingThread) and written
// as the samples of one video track of an MP4 file. Each frame lasts until
// the next capture (RecordingClock), so the video lasts as long as the
// recording, pauses left out.
//
// StartRecording, PauseToggleRecording and FinishRecording run as render
// tasks and CaptureFrame once per main-loop pass, all on the main thread
// with the render context current. A recursive lock serialises them:
// CaptureFrame re-enters it through FinishRecording.
//
// The recorder form reads the state, the encoder texture and the frame size
// from other threads without the lock, so those are atomics.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "capture/mp4/Mp4Muxer.h"
#include "capture/recorder/RecordingClock.h"
#include "foundation/text/String.h"

class FrameEncodingThread;
struct CapturedFrame;
class TextureEncoder;
class glShader;

enum RecorderState : std::uint16_t { Idle = 0, Recording = 1, Paused = 2 };

class Recorder {
public:
    // The steady clock in 100-nanosecond units; tests install their own.
    using TickClock = std::function<std::int64_t()>;
    static std::int64_t SteadyTicks();

    explicit Recorder(TickClock clock = SteadyTicks);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Opens `outputPath` and an encoder for `sources` (GL names, 0 the
    // window) of `sourceSize` each, side by side; a failure leaves the
    // recorder idle with the reason logged (LastStartFailure).
    void StartRecording(String outputPath, std::pair<std::int32_t, std::int32_t> sourceSize,
                        std::vector<std::uint32_t> sources, bool fisheye);
    // Once per main-loop pass: while recording, captures a frame when more
    // than 33333 microseconds passed since the last one and hands it to the
    // encoding thread; a frame the encoder has no room for is dropped.
    void CaptureFrame();
    // Waits until every frame handed over is encoded and written, and ends
    // the recording when the encoding failed (as the next pass would).
    void WaitUntilEncoded();
    void PauseToggleRecording();
    // Flushes the encoder, closes the file and releases the GL objects;
    // nothing when idle.
    void FinishRecording();

    RecorderState State() const { return state_.load(); }
    std::uint32_t EncoderTexture() const { return encoderTexture_.load(); }
    std::int32_t FrameWidth() const { return frameWidth_.load(); }
    std::int32_t FrameHeight() const { return frameHeight_.load(); }
    // Frames encoded and written by the current or last recording.
    std::uint64_t FrameCount() const;
    // Frames of the current or last recording dropped because the encoder
    // was still busy with earlier ones.
    std::uint64_t DroppedFrameCount() const;
    String OutputPath() const;
    // The logged line of the last start that did not begin a recording;
    // empty after a start that did.
    String LastStartFailure() const;
    // How many recordings ended by themselves (a write failure, the size
    // limit, an encoder failure), and the logged line of the last such end.
    std::uint32_t EarlyEndCount() const { return earlyEnds_.load(); }
    String LastEarlyEndReason() const;

private:
    // Each leaves the lock held by the caller.
    void FailStart(const String& message);
    void EndEarly(const String& message);
    void CloseOutput();
    void ReleaseEncoderAndTextures();
    // Ends the encoding thread, its last frame lasting until `endTime`.
    void StopEncoding(std::int64_t endTime);
    // One source at the frame's size: read straight into the frame.
    bool SourceIsTheFrame() const;
    // False (logged) when OpenGL refused the read.
    bool ReadSource(CapturedFrame& frame);
    void DrawThroughLensWarp(std::int32_t cellWidth);
    void BlitSources(std::int32_t cellWidth);

    mutable std::recursive_mutex lock_;
    TickClock clock_;
    String outputPath_;
    std::uint32_t encoderFramebuffer_ = 0;
    std::atomic<std::uint32_t> encoderTexture_{0};
    std::atomic<std::int32_t> frameWidth_{0};
    std::atomic<std::int32_t> frameHeight_{0};
    bool fisheye_ = true;
    std::vector<std::uint32_t> sources_;
    std::pair<std::int32_t, std::int32_t> sourceSize_{0, 0};
    RecordingClock timeline_;
    std::unique_ptr<FrameEncodingThread> encoding_;
    std::uint64_t frameCount_ = 0;
    std::uint64_t droppedFrames_ = 0;
    std::atomic<RecorderState> state_{Idle};
    TextureEncoder* encoder_ = nullptr;
    Mp4Muxer::Handle* output_ = nullptr;
    // The last start got as far as opening a writer: pausing afterwards
    // speaks of a non-working stream rather than of a missing file.
    bool outputWasOpened_ = false;
    Mp4TrackInfo trackInfo_;
    std::int32_t track_ = -1;
    std::shared_ptr<glShader> warpProgram_;
    String lastStartFailure_;
    std::atomic<std::uint32_t> earlyEnds_{0};
    String lastEarlyEndReason_;
};

// The process's one recorder, made on first use (any thread) and destroyed
// at exit.
Recorder& GetRecorder();
