#include "app/shell/MainLoop.h"

#include <GL/glew.h>

#include <limits>
#include <vector>

#include "app/document/GLDocument.h"
#include "app/shell/IdleFrames.h"
#include "app/shell/WindowMinimumSize.h"
#include "app/shell/WindowProcedure.h"
#include "app/shell/WindowTimers.h"
#include "app/state/AppState.h"
#include "capture/recorder/Recorder.h"
#include "capture/screenshots/Screenshot.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/FrameDemand.h"
#include "foundation/time/Clock.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/view/Viewport.h"
#include "gl/window/FrameTime.h"
#include "gl/window/GLState.h"
#include "gl/window/MainWindow.h"
#include "gl/window/RemoteSession.h"
#include "gl/window/ThreadContract.h"
#include "gl/window/WindowState.h"
#include "gui/controls/Control.h"
#include "platform/input/Cursors.h"
#include "platform/window/GLWindow.h"
#include "platform/window/WindowMessages.h"
#include "volume/lighting/LightingSettings.h"
#include "vr/runtime/VRWrapper.h"

namespace {

constexpr double kKeepAwakeMilliseconds = 15000;

// At most once every 15 seconds, counted from the first frame with a document.
void KeepDisplayAwake() {
    static double stamp = MonotonicMilliseconds();
    const double now = MonotonicMilliseconds();
    if (now - stamp <= kKeepAwakeMilliseconds) return;
    stamp = now;
    platform::KeepDisplayAwake();
}

void ClearToBackground(GLbitfield buffers) {
    const Color background = BackgroundColorNow();
    glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 0.0f);
    glClear(buffers);
}

// Whatever a previous frame or a settings document left in the scale matrix.
void ResetViewScale() {
    CurrentSettings.Update([](CurrentDrawSettings& settings) {
        const double s = kViewScale;
        settings.ViewScale = glm::dmat4(0.0);
        settings.ViewScale[0][0] = s;
        settings.ViewScale[1][1] = s;
        settings.ViewScale[2][2] = s;
        settings.ViewScale[3][3] = 1.0;
    });
}

void SetEyeOffsets(double originX, double sliceOffset) {
    CurrentSettings.AdjustFrame([&](CurrentDrawSettings& frame) {
        frame.Origin[3][0] = originX;
        frame.SliceOffset2D = sliceOffset;
    });
}

// The request is dropped in a remote session, where nothing may be written;
// either way it does not linger to a later frame. Taken before the swap,
// while the back buffer still holds the frame. The window's own size, not
// the layout's (whose width is rounded down to a multiple of four): the
// screenshot holds every column of the window.
void TakeRequestedScreenshot() {
    if (!GL::ScreenshotRequested.load()) return;
    if (!IsRemoteSession()) {
        Log("Screenshot signalled " + String(GL::ScreenshotCounter.load()));
        String path;
        if (GL::Window)
            TakeScreenshot(path, GL::Window->Width(), GL::Window->Height());
        else
            TakeScreenshot(path, GL::WindowWidth, GL::WindowHeight);
    }
    GL::ScreenshotRequested = false;
}

}  // namespace

bool PumpMessages() {
    platform::WindowMessage message;
    int dispatched = 0;
    for (; dispatched < kMessagesPerPass && platform::PeekWindowMessage(message); ++dispatched) WndProc(message);
    const std::vector<std::uint32_t> timers = TakeDueTimers();
    bool timerAsks = false;
    for (const std::uint32_t timer : timers) {
        WndProc(platform::WindowMessage{platform::WindowMessageId::Timer, timer, 0, {}});
        // The caret's blink shows only in a focused box; the keep-alive
        // changes nothing drawn.
        if (timer == kCaretTimer && Control::GetFocused()) timerAsks = true;
    }
    UpdateMinimumWindowSize();
    // Handlers ask for cursors on the mouse input thread; the window
    // system's cursor belongs to this one.
    platform::ApplyMouseCursor();
    if (const std::shared_ptr<VRWrapperBase> wrapper = GetVRWrapper()) {
        // The runtime stopped rendering: from now on the desktop alone. Its
        // input thread ends before the runtime does, and no mirror of the
        // eyes stays without a wrapper.
        if (!wrapper->RenderFrame()) {
            wrapper->Shutdown();
            ReleaseVRWrapper();
            // The window drew the mirror until now.
            FrameDemand::RequestFor(FrameDemand::kSettleMilliseconds);
            if (const std::shared_ptr<GLDocument> document = PrimaryDocument) document->LeaveVRMode();
        }
    }
    if (FrameWanted(dispatched > 0 || timerAsks)) {
        NoteFrameDrawing();
        RenderFrame();
    } else {
        // Nothing would change the picture: the window keeps it, and the
        // loop waits for the next event rather than drawing it again.
        platform::WaitForWindowMessage(kIdleWaitMilliseconds);
    }
    return true;
}

void RenderFrame() {
    CHECK_MAIN_THREAD();
    GL::StampFrameClock();
    const std::shared_ptr<GLDocument> document = PrimaryDocument;
    // Before the document the window keeps the blank frame of start-up.
    if (!document) return;
    KeepDisplayAwake();

    GL::DefaultFramebuffer = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GL::DefaultDrawBuffer = GL_BACK;
    glDrawBuffer(GL_BACK);
    // Passive stereo clears colour and depth itself; clearing them here too
    // would fill the whole window twice a frame.
    const bool passiveStereo = GL::StereoMode == 1;
    ClearToBackground(passiveStereo ? GLbitfield(GL_STENCIL_BUFFER_BIT)
                                    : GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    GL::SelectViewportCell(GL::PackCell(0, 0));
    ResetViewScale();
    // Everything this frame draws reads the settings and the lighting from
    // these copies.
    CurrentSettings.BeginFrame();
    CurrentLighting.BeginFrame();

    if (passiveStereo) {
        GL::ApplyCellViewport();
        RenderPassiveStereo();
    } else {
        document->Update();
        GL::ApplyCellViewport();
        document->Draw();
    }
    TakeRequestedScreenshot();
    // The back buffer holds the frame only until the swap.
    GetRecorder().CaptureFrame();
    if (GL::Window) GL::Window->SwapBuffers();
}

void RenderPassiveStereo() {
    CHECK_MAIN_THREAD();
    const std::shared_ptr<GLDocument> document = PrimaryDocument;
    if (!document) return;
    glClearDepth(1.0);
    ClearToBackground(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const float separation = GL::EyeSeparationNow();
    // The scene's size scales the 3D offset once the scene controller holds
    // a body area; until then the separation is used as it is.
    double offset3D = separation;
    const double sign = GL::SwapEyesNow() ? -1.0 : 1.0;
    offset3D *= sign;
    const double offset2D = double(float(GL::WindowWidth) * separation / 40.0f) * sign;

    const CurrentDrawSettings& frame = CurrentSettings.Frame();
    const double originX = frame.Origin[3][0];
    const double sliceOffset = frame.SliceOffset2D;
    const struct {
        std::uint64_t cell;
        double direction;
    } eyes[] = {{GL::PackCell(0, 0), 1.0}, {GL::PackCell(1, 0), -1.0}};
    for (const auto& eye : eyes) {
        GL::SelectViewportCell(eye.cell);
        GL::SetWindowProjection2D();
        SetEyeOffsets(originX + eye.direction * offset3D, sliceOffset + eye.direction * offset2D);
        document->Update();
        document->Draw();
    }
    SetEyeOffsets(originX, sliceOffset);
}

int RunFrames(int passes) {
    int run = 0;
    while (run < passes && AppRunning.load()) {
        if (!PumpMessages()) break;
        ++run;
    }
    return run;
}

void RunMainLoop() {
    while (AppRunning.load()) RunFrames(std::numeric_limits<int>::max());
}
