#include "app/shell/IdleFrames.h"

#include <cstring>
#include <optional>

#include "app/document/GLDocument.h"
#include "app/state/AppState.h"
#include "capture/input/CaptureBase.h"
#include "capture/recorder/Recorder.h"
#include "foundation/threads/FrameDemand.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/time/Clock.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/ThreadContract.h"
#include "gl/window/WindowState.h"
#include "vr/runtime/VRWrapper.h"

namespace {

// What the last frame drew from; none before the first.
std::optional<FrameInputs> lastDrawn;
// Whether the last pass drew for something that needs every frame.
bool everyFrameRan = false;

// Whatever runs beside the asking and needs every frame.
bool SomethingRunsEveryFrame(const std::shared_ptr<GLDocument>& document) {
    if (GetVRWrapper()) return true;
    if (GL::StereoMode.load() == 1) return true;
    if (GL::ScreenshotRequested.load()) return true;
    if (GetRecorder().State() != Idle) return true;
    if (ActiveCaptureDevice.Get()) return true;
    if (document && document->VRMirror) return true;
    return RenderTaskQueue::WaitingCount() > 0;
}

}  // namespace

FrameInputs FrameInputs::Now() {
    FrameInputs inputs;
    inputs.document = PrimaryDocument.get();
    inputs.settings = CurrentSettings.Copy();
    inputs.lighting = CurrentLighting.Copy();
    inputs.mainViewPublished = Camera::ReadPublishedMainView(inputs.mainView);
    inputs.width = GL::WindowWidth;
    inputs.height = GL::WindowHeight;
    inputs.screenshotCount = GL::ScreenshotCounter.load();
    return inputs;
}

bool FrameInputs::operator==(const FrameInputs& other) const {
    return document == other.document &&
           std::memcmp(&settings, &other.settings, sizeof(CurrentDrawSettings)) == 0 &&
           lighting == other.lighting && mainViewPublished == other.mainViewPublished &&
           std::memcmp(&mainView, &other.mainView, sizeof(mainView)) == 0 && width == other.width && height == other.height &&
           screenshotCount == other.screenshotCount;
}

bool FrameWanted(bool handledInput) {
    CHECK_MAIN_THREAD();
    if (handledInput) FrameDemand::RequestFor(FrameDemand::kSettleMilliseconds);
    // Taken every pass, so a request made while a frame was drawn is not
    // left for later.
    const bool asked = FrameDemand::Take(MonotonicMilliseconds());
    const std::shared_ptr<GLDocument> document = PrimaryDocument;
    if (document && SomethingRunsEveryFrame(document)) {
        everyFrameRan = true;
        return true;
    }
    if (everyFrameRan) {
        // What ended with it (a recording stopped by itself, the headset
        // gone, a capture device lost) shows in the frames after its last.
        everyFrameRan = false;
        FrameDemand::RequestFor(FrameDemand::kSettleMilliseconds);
        return true;
    }
    if (asked || !document) return true;
    return !lastDrawn || !(*lastDrawn == FrameInputs::Now());
}

void NoteFrameDrawing() {
    CHECK_MAIN_THREAD();
    lastDrawn = FrameInputs::Now();
}
