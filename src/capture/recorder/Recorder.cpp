#include "capture/recorder/Recorder.h"

void Recorder::CaptureFrame() {
    std::lock_guard hold(lock_);
    ++framesOffered_;
}

void Recorder::FinishRecording() {
    std::lock_guard hold(lock_);
    recording_ = false;
}

bool Recorder::IsRecording() const {
    std::lock_guard hold(lock_);
    return recording_;
}

std::uint64_t Recorder::FramesOffered() const {
    std::lock_guard hold(lock_);
    return framesOffered_;
}

Recorder& GetRecorder() {
    static Recorder recorder;
    return recorder;
}
