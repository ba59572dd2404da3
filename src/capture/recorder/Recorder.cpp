/*
 * Records one or more framebuffers, side by side, into an MP4 file. StartRecording sets up
 * encoder, texture, file and encoding thread; CaptureFrame then reads back a picture whenever one
 * is due and queues it for that thread. FinishRecording and EndEarly take it down in a fixed
 * order: first the thread is joined, then the file it writes is closed, then the encoder it uses
 * is destroyed. lock_ guards the shared state, and the helpers that change it without locking rely
 * on their caller to hold it.
 */
#include "capture/recorder/Recorder.h"

#include <GL/glew.h>

#include <chrono>
#include <cstdio>

#include "capture/encoder/RunEncoderCall.h"
#include "capture/recorder/FrameEncodingThread.h"
#include "capture/recorder/RecordingRecovery.h"
#include "capture/recorder/LensWarpProgram.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"
#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "gl/window/GLState.h"
#include "gui/widgets/FormatXY.h"

namespace {

constexpr std::uint32_t kTimeScale = RecordingClock::kTimeScale;
constexpr std::uint32_t kFrameDuration = RecordingClock::kFrameDuration;
constexpr std::int32_t kWidestFrame = 4096;
// Frames read back and waiting for the encoder: enough to ride out a slow
// picture, few enough that a whole-window frame of pixels each stays cheap.
constexpr std::size_t kQueuedFrames = 4;

}  // namespace

// Counts units of 100 ns, 10,000,000 to the second, on a clock that a change of the system time
// does not move.
std::int64_t Recorder::SteadyTicks() {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Recorder::Recorder(TickClock clock) : clock_(std::move(clock)) {}

Recorder::~Recorder() {
    // The GL objects belong to the render context, which may be gone at
    // exit; the shutdown finishes any recording while it still exists. Only
    // the file and the encoder are released here.
    encoding_.reset();
    if (output_) static_cast<void>(Mp4Muxer::Close(output_));
    TextureEncoder::Destroy(encoder_);
}

void Recorder::StartRecording(String outputPath, std::pair<std::int32_t, std::int32_t> sourceSize,
                              std::vector<std::uint32_t> sources, bool fisheye) {
    std::lock_guard hold(lock_);
    // Both refusals come before the path, sources and size are overwritten, so a running recording
    // keeps its own.
    if (sources.empty()) {
        FailStart("Why are you trying to record exactly no framebuffers?!");
        return;
    }
    if (state_ != Idle) {
        FailStart("You can't start another stream, what are you trying to do?!");
        return;
    }
    outputPath_ = std::move(outputPath);
    fisheye_ = fisheye;
    sources_ = std::move(sources);
    sourceSize_ = sourceSize;

    // The sources stand side by side. Two of 2560x1440 make 5120x1440, which is over the limit and
    // becomes 4096x1152.
    std::int32_t width = sourceSize.first * std::int32_t(sources_.size());
    std::int32_t height = sourceSize.second;
    if (width > kWidestFrame) {
        Log("Rescaling Frame Texture to 4096xY from " + FormatXY({width, height}, "(%x, %y)"));
        height = std::int32_t(double(height) * (double(kWidestFrame) / double(width)));
        width = kWidestFrame;
    }
    frameWidth_ = width;
    frameHeight_ = height;
    Log("Saving to: " + outputPath_ + "(count=" + String(std::uint64_t(sources_.size())) +
        ", size=" + FormatXY(sourceSize_, "(%x, %y)") + ", total=" + FormatXY({width, height}, "(%x, %y)") + ")");

    // Wraps like the 32-bit product it is.
    const std::int32_t bitrate = std::int32_t(std::uint32_t(width) * std::uint32_t(height) * 4u);
    // A leftover of an earlier start that failed half-way is never reused:
    // the texture's storage is immutable and the size may differ.
    ReleaseEncoderAndTextures();
    String encoderFailure;
    // A null encoder without a raised error is a failure too; encoderFailure is then empty and
    // only the general message is logged.
    if (!RunEncoderCall([&] { encoder_ = TextureEncoder::Create(bitrate, width, height); }, encoderFailure) ||
        !encoder_) {
        if (!encoderFailure.empty()) Log("Encoder creation failed: " + encoderFailure);
        FailStart("Failed to create encoder, is the window size too large?  Is the bitrate (" + String(bitrate) +
                  ") too high?");
        return;
    }

    frameCount_ = 0;
    droppedFrames_ = 0;
    Log("Creating Encoder Framebuffer");
    GLuint framebuffer = 0, texture = 0;
    // The calls from here on name their objects directly, so the bindings of the surrounding
    // drawing stay as they are.
    glCreateFramebuffers(1, &framebuffer);
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTextureStorage2D(texture, 1, GL_RGBA8, width, height);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    encoderFramebuffer_ = framebuffer;
    encoderTexture_ = texture;

    Log("Opening: " + outputPath_);
    MakeDirectoryPath(outputPath_);
    // A recording a killed program left there is finished and kept first.
    if (!RecoverUnfinishedRecording(outputPath_)) {
        outputWasOpened_ = false;
        FailStart("An unfinished recording is in the way: " + outputPath_);
        return;
    }
    // Opening for writing empties an existing file, which is why the recovery has to come first.
    std::FILE* const file = std::fopen(ToNativePath(outputPath_).c_str(), "wb");
    output_ = file ? Mp4Muxer::Open(file) : nullptr;
    outputWasOpened_ = output_ != nullptr;
    if (!output_) {
        FailStart("Unable to create the recording file: " + outputPath_);
        return;
    }
    // Without its index a recording is still written, only not kept
    // through a kill.
    std::FILE* const index = std::fopen(ToNativePath(RecordingIndexPath(outputPath_)).c_str(), "wb");
    // Attached before the track is added, so that the track's record can go into the index.
    if (!index || Mp4Muxer::AttachIndex(output_, index) != Mp4Muxer::Ok)
        Log("Unable to write the recovery index of " + outputPath_);

    state_ = Recording;
    Log("Adding video track");
    trackInfo_ = Mp4TrackInfo{};
    trackInfo_.objectTypeIndication = 0x21;
    trackInfo_.mediaKind = Mp4Video;
    trackInfo_.timeScale = kTimeScale;
    trackInfo_.defaultDuration = kFrameDuration;
    trackInfo_.width = width;
    trackInfo_.height = height;
    track_ = Mp4Muxer::AddTrack(output_, trackInfo_);
    if (track_ < 0) {
        // Idle has to be set before FailStart, which releases the encoder and textures only in
        // that state.
        state_ = Idle;
        CloseOutput();
        FailStart("No output track possible for MP4, stopping recording (reason: " + String(track_) + ")");
        return;
    }
    Log("Adding SPS/PPS info");
    static_cast<void>(Mp4Muxer::SetSps(output_, track_));
    static_cast<void>(Mp4Muxer::SetPps(output_, track_));
    // The clock starts after the slow setup, so the time that took is not part of the video.
    timeline_.Start(clock_());
    // The last argument is one RGBA picture: 1920x1080 takes 8,294,400 bytes, and the thread makes
    // five such buffers for a queue of four.
    encoding_ = std::make_unique<FrameEncodingThread>(TextureEncoderCalls(encoder_), output_, track_, kQueuedFrames,
                                                      kFrameDuration, std::size_t(frameWidth_) * frameHeight_ * 4);
    lastStartFailure_.clear();
}

void Recorder::CaptureFrame() {
    // Built on the first pass whether or not anything is recorded, so that a
    // recording's first frame does not wait for the compiler.
    if (!warpProgram_) warpProgram_ = MakeLensWarpProgram();

    std::lock_guard hold(lock_);
    if (state_ != Recording) return;
    if (!output_) {
        Log("No output file for MP4, stopping recording");
        state_ = Idle;
        return;
    }
    if (!encoder_) {
        // Takes lock_ a second time on this thread, so the mutex has to allow that.
        FinishRecording();
        return;
    }
    // The encoding thread cannot end the recording itself, because that means joining it; it
    // leaves a flag, which is acted on here at the next pass.
    if (encoding_ && encoding_->Failed()) {
        EndEarly(encoding_->Failure());
        return;
    }
    const std::int64_t now = clock_();
    // Tested before a buffer is taken, so a pass between two video frames costs no read-back.
    if (!timeline_.Due(now)) return;

    // Only the read-back stays in the frame; conversion and encoding are
    // the encoding thread's.
    CapturedFrame frame{encoding_->TakeBuffer(), frameWidth_, frameHeight_, 0};
    if (SourceIsTheFrame()) {
        if (!ReadSource(frame)) {
            EndEarly("Recording ended: the window's picture could not be read back");
            return;
        }
    } else {
        // The division rounds down: three sources in 4096 columns get 1365 each, and the one
        // column left over belongs to no cell.
        const std::int32_t cellWidth = frameWidth_ / std::int32_t(sources_.size());
        // The warp takes the ids in sources_ as textures, while BlitSources and ReadSource take
        // them as framebuffers. A fisheye recording of a single source therefore needs a
        // framebuffer id.
        if (fisheye_ && sources_.size() >= 2)
            DrawThroughLensWarp(cellWidth);
        else
            BlitSources(cellWidth);
        String failure;
        if (!RunEncoderCall(
                [&] { TextureEncoder::ReadTexture(encoder_, encoderTexture_, frameWidth_, frameHeight_, frame.pixels); },
                failure)) {
            EndEarly("Recording ended by an encoder failure: " + failure);
            return;
        }
    }
    // The time is taken only once the pixels are there, and from the same reading of the clock
    // that was found due.
    frame.time = timeline_.Capture(now);
    // A refused frame needs nothing more here: the thread counts it, and the packet before it
    // lasts longer. Of frames at 0, d and 2d with the middle one dropped, the first lasts 2d.
    static_cast<void>(encoding_->Submit(std::move(frame)));
}

void Recorder::WaitUntilEncoded() {
    std::lock_guard hold(lock_);
    if (!encoding_) return;
    // Waiting with lock_ held does not stall the encoding thread, which works under its own lock.
    encoding_->WaitUntilIdle();
    // A paused recording is ended as well, since its queued frames may fail after the pause.
    if (state_ != Idle && encoding_->Failed()) EndEarly(encoding_->Failure());
}

void Recorder::PauseToggleRecording() {
    std::lock_guard hold(lock_);
    // The flag stays true after a recording is closed, so a toggle at that point reaches the Idle
    // case below instead.
    if (!outputWasOpened_) {
        Log("No output file for MP4, stopping recording (while pausing/unpausing)");
        state_ = Idle;
        return;
    }
    switch (state_.load()) {
    case Recording:
        // The encoding thread is left running and works off what is queued; only CaptureFrame
        // stops adding to it.
        timeline_.Pause(clock_());
        state_ = Paused;
        break;
    case Paused:
        timeline_.Resume(clock_());
        state_ = Recording;
        break;
    case Idle: Log("How do we pause/resume a non-working stream?!"); break;
    }
}

void Recorder::FinishRecording() {
    std::lock_guard hold(lock_);
    // Makes a second call, or one without a recording, do nothing.
    if (!output_ || state_ == Idle) return;
    state_ = Idle;
    if (encoding_ && encoding_->Failed()) Log(encoding_->Failure());
    StopEncoding(timeline_.VideoTime(clock_()));
    CloseOutput();
    ReleaseEncoderAndTextures();
    Log("Finished recording: " + String(frameCount_) + " frames");
}

// While the thread exists the count is read from it and still moves; afterwards the copy made by
// StopEncoding answers. DroppedFrameCount works the same way.
std::uint64_t Recorder::FrameCount() const {
    std::lock_guard hold(lock_);
    return encoding_ ? encoding_->FramesEncoded() : frameCount_;
}

std::uint64_t Recorder::DroppedFrameCount() const {
    std::lock_guard hold(lock_);
    return encoding_ ? encoding_->FramesDropped() : droppedFrames_;
}

void Recorder::StopEncoding(std::int64_t endTime) {
    if (!encoding_) return;
    // The counters are final only after Finish has drained the queue, and they have to be copied
    // before the reset destroys their owner.
    encoding_->Finish(endTime);
    frameCount_ = encoding_->FramesEncoded();
    droppedFrames_ = encoding_->FramesDropped();
    encoding_.reset();
    Log("Frames dropped while the encoder was busy: " + String(droppedFrames_));
}

String Recorder::OutputPath() const {
    std::lock_guard hold(lock_);
    return outputPath_;
}

String Recorder::LastStartFailure() const {
    std::lock_guard hold(lock_);
    return lastStartFailure_;
}

String Recorder::LastEarlyEndReason() const {
    std::lock_guard hold(lock_);
    return lastEarlyEndReason_;
}

void Recorder::FailStart(const String& message) {
    Log(message);
    lastStartFailure_ = message;
    // An empty list or a second start leaves a running recording alone.
    if (state_ == Idle) ReleaseEncoderAndTextures();
}

// Ends a recording that cannot go on. The file is still closed in the normal way, so the samples
// written so far are kept. The reason and the raised count are set last, once the teardown is
// over. Callers hold lock_.
void Recorder::EndEarly(const String& message) {
    Log(message);
    state_ = Idle;
    if (encoding_ && encoding_->Failed()) Log(encoding_->Failure());
    StopEncoding(timeline_.VideoTime(clock_()));
    CloseOutput();
    ReleaseEncoderAndTextures();
    lastEarlyEndReason_ = message;
    ++earlyEnds_;
}

void Recorder::CloseOutput() {
    if (!output_) return;
    const int status = Mp4Muxer::Close(output_);
    // Cleared whatever the status was, so a later call returns at once and the handle is not
    // closed twice.
    output_ = nullptr;
    // A file that did not close whole keeps its index, and the next start
    // finishes it from there.
    if (status == Mp4Muxer::Ok)
        std::remove(ToNativePath(RecordingIndexPath(outputPath_)).c_str());
    else
        Log("Mp4 Save Status Returned: " + String(status));
}

// May be called with nothing to release: names that are zero are skipped, and those deleted are
// set to zero. With names present it needs the GL context that made them.
void Recorder::ReleaseEncoderAndTextures() {
    TextureEncoder::Destroy(encoder_);
    encoder_ = nullptr;
    const GLuint framebuffer = encoderFramebuffer_;
    const GLuint texture = encoderTexture_;
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (texture) glDeleteTextures(1, &texture);
    encoderFramebuffer_ = 0;
    encoderTexture_ = 0;
}

// Draws each source as a warped quad into its own cell of the encoder's texture. The guards put
// back attributes and matrix when the function returns; the program in use is not among them, so
// it is saved and restored by hand.
void Recorder::DrawThroughLensWarp(std::int32_t cellWidth) {
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    GL::MatrixGuard matrix;
    glLoadIdentity();
    GLint previousProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    // CurrentProgramId mirrors the program GL has in use, so both are changed and restored
    // together.
    const std::uint32_t previousProgramId = CurrentProgramId;

    const GLuint program = warpProgram_->GetProgram();
    glUseProgram(program);
    CurrentProgramId = program;
    glBindFramebuffer(GL_FRAMEBUFFER, encoderFramebuffer_);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // A source of 1200x1500 has a = 0.8, which gives Scale (0.4, 0.32) and ScaleIn (2.5, 2.0). For
    // a square source both axes are equal.
    const float a = float(sourceSize_.first) / float(sourceSize_.second);
    const float scaleInY = float(1.0 / (double(0.4f) / double(a)));
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sources_[i]);
        glBindTextureUnit(0, sources_[i]);
        glUniform1i(glGetUniformLocation(program, "u_framebufferTexture"), 0);
        glUniform2f(glGetUniformLocation(program, "LensCenter"), 0.5f, 0.5f);
        glUniform2f(glGetUniformLocation(program, "Scale"), 0.4f, 0.4f * a);
        glUniform2f(glGetUniformLocation(program, "ScaleIn"), 2.5f, scaleInY);
        glUniform3f(glGetUniformLocation(program, "HmdWarpParam"), 1.0f, 0.22f, 0.24f);
        // The quad spans the whole clip range, so the viewport alone decides which cell it fills.
        glViewport(GLint(i) * cellWidth, 0, cellWidth, frameHeight_);
        glBegin(GL_TRIANGLE_STRIP);
        // The texture's y runs from a at the bottom edge to 0 at the top, which turns the picture
        // over, so that its top row is stored first as CapturedFrame expects by default.
        glTexCoord2f(0.0f, a);
        glVertex2f(-1.0f, -1.0f);
        glTexCoord2f(1.0f, a);
        glVertex2f(1.0f, -1.0f);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-1.0f, 1.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(1.0f, 1.0f);
        glEnd();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GL::DefaultFramebuffer);
    glUseProgram(GLuint(previousProgram));
    CurrentProgramId = previousProgramId;
}

// True only when neither joining nor scaling is needed. One source wider than 4096 fails the test,
// because the frame was made smaller, and takes the blit instead.
bool Recorder::SourceIsTheFrame() const {
    return sources_.size() == 1 && sourceSize_.first == frameWidth_ && sourceSize_.second == frameHeight_;
}

bool Recorder::ReadSource(CapturedFrame& frame) {
    // The frame is the one source as it is: it is read where it was drawn.
    // A copy into the encoder's texture would only turn it upside down,
    // which the encoding thread does for nothing while it copies the rows.
    const std::int32_t width = frameWidth_, height = frameHeight_;
    // A buffer that comes back from the encoding thread already has this size, so only an empty
    // one has to allocate.
    frame.pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    frame.bottomRowFirst = true;
    GLint readFramebuffer = 0, packBuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    GL::ClientAttribGuard pixelStore(GL_CLIENT_PIXEL_STORE_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sources_[0]);
    // With a pack buffer bound, GL would take the pointer given below as an offset into that
    // buffer.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // These settings make the rows follow each other without gaps, whatever other code had set;
    // width times 4 bytes already meets the alignment.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    // Errors left by earlier drawing are cleared, so that the one fetched after the read belongs
    // to the read.
    while (glGetError() != GL_NO_ERROR) {
    }
    // GL is told the buffer's size and raises an error instead of writing past it.
    glReadnPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(frame.pixels.size()), frame.pixels.data());
    const GLenum error = glGetError();
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    if (error != GL_NO_ERROR) Log("Recorder read-back failed (GL error " + String(std::uint32_t(error)) + ")");
    return error == GL_NO_ERROR;
}

void Recorder::BlitSources(std::int32_t cellWidth) {
    // A single source is copied without blending, while several may be scaled and are smoothed.
    const GLenum filter = sources_.size() == 1 ? GL_NEAREST : GL_LINEAR;
    const std::int32_t height = frameHeight_;
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        const std::int32_t cellX = std::int32_t(i) * cellWidth;
        // The target's y runs from height down to 0, which turns the picture over as the warp
        // does. In a frame 3840 wide, source 1 of two fills columns 1920 to 3840.
        glBlitNamedFramebuffer(sources_[i], encoderFramebuffer_, 0, 0, sourceSize_.first, sourceSize_.second, cellX,
                               height, cellX + cellWidth, 0, GL_COLOR_BUFFER_BIT, filter);
    }
}

Recorder& GetRecorder() {
    // Built at the first call and destroyed at program exit, when the render context may be gone.
    static Recorder recorder;
    return recorder;
}
