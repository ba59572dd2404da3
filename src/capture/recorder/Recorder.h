#pragma once
// The video recorder the main loop hands every frame to. This machine has no
// hardware encoder, so the recorder is a stand-in that is never recording:
// capturing a frame and finishing a recording do nothing. It keeps the
// recorder's contract for its callers: one instance, made on first use from
// any thread, its operations serialised by its own lock.
#include <cstdint>
#include <mutex>

class Recorder {
public:
    // After every frame, main thread: captures and encodes while recording.
    void CaptureFrame();
    // Closes an open recording; nothing when none is open.
    void FinishRecording();
    bool IsRecording() const;
    // How many frames were handed over, recording or not.
    std::uint64_t FramesOffered() const;

private:
    mutable std::mutex lock_;
    std::uint64_t framesOffered_ = 0;
    bool recording_ = false;
};

// The process's one recorder, made on first use (any thread) and destroyed
// at exit.
Recorder& GetRecorder();
