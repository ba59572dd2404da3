// One headset frame, when the compositor wants one: wait for its poses,
// render both eyes (and the tracked camera's two views) into multisampled
// targets, resolve them and submit the eyes.
#include <array>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "foundation/logging/Log.h"
#include "foundation/time/Clock.h"
#include "gl/view/Camera.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/WindowState.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/VRSwitches.h"
#include "vr/runtime/VRWrapper.h"
#include "vr/scene/VRDocument.h"

namespace {

constexpr std::uint32_t kDeviceCount = vr::k_unMaxTrackedDeviceCount;
// The longest the window's frame waits for the headset's poses: less than a
// millisecond, which the window's own frame never notices.
constexpr float kLongestPoseWaitSeconds = 0.001f;

// Main thread only.
std::array<vr::TrackedDevicePose_t, kDeviceCount> RenderPoses{};
std::array<glm::dmat4, kDeviceCount> DeviceMatrices = [] {
    std::array<glm::dmat4, kDeviceCount> matrices;
    matrices.fill(glm::dmat4(1.0));
    return matrices;
}();

// A pose the runtime calls valid may still carry NaN or infinity: such a
// pose would poison every matrix made from it, so it counts as invalid.
bool IsUsable(const vr::TrackedDevicePose_t& pose) {
    if (!pose.bPoseIsValid) return false;
    for (const auto& row : pose.mDeviceToAbsoluteTracking.m)
        for (const float value : row)
            if (!std::isfinite(value)) return false;
    return true;
}

void Resolve(const EyeTarget& target, int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.RenderFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.ResolveFramebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

void Submit(vr::IVRCompositor& compositor, vr::EVREye eye, GLuint texture) {
    const vr::Texture_t record{reinterpret_cast<void*>(std::uintptr_t(texture)), vr::TextureType_OpenGL,
                               vr::ColorSpace_Gamma};
    compositor.Submit(eye, &record, nullptr, vr::Submit_Default);
}

}  // namespace

bool SteamVRWrapper::RenderFrame() {
    if (!System || EyeTargets[0].ResolveTexture == 0 || EyeTargets[1].ResolveTexture == 0) return false;
    // The runtime may go away under us (a crash, a quit): end VR mode rather
    // than call through a null interface.
    if (!vr::VRSystem() || !vr::VRCompositor()) {
        Log("VR runtime lost: VR mode ends");
        return false;
    }
    // WaitGetPoses blocks until the compositor wants the next frame. The
    // window's frame does not wait for the headset's pace: a headset frame
    // not yet due is left to a later window frame, and this one goes on
    // drawing the desktop and answering its clicks meanwhile.
    if (vr::VRCompositor()->GetFrameTimeRemaining() > kLongestPoseWaitSeconds) return true;
    const int eyeWidth = int(RenderWidth), eyeHeight = int(RenderHeight);
    const int viewWidth = GL::WindowWidth / 2, viewHeight = GL::WindowHeight / 2;

    UpdateDevicePoses();
    UpdateEyeMatrices();
    const std::uint64_t scene = EyeSceneStamp(RenderPoses.data());
    const double now = MonotonicMilliseconds();
    // Views drawn this frame: only they are resolved again. With the eyes
    // off, whatever the targets hold is resolved as before.
    std::array<bool, 4> drawn{!RenderEyes, !RenderEyes, false, false};
    const auto renderView = [&](int target, int eye, int width, int height, const glm::dmat4& head,
                                const glm::dmat4& eyeFromHead, const glm::dmat4& projection) {
        const glm::dmat4 view = eyeFromHead * head;
        if (!pictures_.Needs(target, view, projection, scene, now)) return;
        RenderEye(eye, width, height, head, eyeFromHead, projection, EyeTargets[std::size_t(target)]);
        pictures_.Drawn(target, view, projection, scene, now);
        drawn[std::size_t(target)] = true;
        ++ViewsDrawn;
    };
    glEnable(GL_MULTISAMPLE);
    if (RenderEyes) {
        for (int eye = 0; eye < 2; ++eye)
            renderView(eye, eye, eyeWidth, eyeHeight, HeadPose, EyeFromHead[eye], EyeProjection[eye]);
    } else {
        // Eyes switched on again draw anew.
        pictures_.Forget();
    }
    const bool cameraViews = CameraTracking && IsValidDeviceIndex(CameraDeviceIndex);
    if (CameraTracking) {
        std::lock_guard hold(PoseLock);
        if (cameraViews) {
            const glm::dmat4 head = CameraOffset * CameraPose;
            renderView(2, -2, viewWidth, viewHeight, head, glm::dmat4(1.0), CameraProjection);
            renderView(3, -1, viewWidth, viewHeight, head, glm::dmat4(1.0), CameraProjection);
        }
    }
    glDisable(GL_MULTISAMPLE);

    if (drawn[0]) Resolve(EyeTargets[0], eyeWidth, eyeHeight);
    if (drawn[1]) Resolve(EyeTargets[1], eyeWidth, eyeHeight);
    if (cameraViews) {
        if (drawn[2]) Resolve(EyeTargets[2], viewWidth, viewHeight);
        if (drawn[3]) Resolve(EyeTargets[3], viewWidth, viewHeight);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The window's own frame draws to the screen again.
    GL::DefaultFramebuffer = 0;
    GL::DefaultDrawBuffer = GL_BACK;

    vr::IVRCompositor* compositor = vr::VRCompositor();
    if (!compositor) {
        Log("VR runtime lost: VR mode ends");
        return false;
    }
    Submit(*compositor, vr::Eye_Left, EyeTargets[0].ResolveTexture);
    Submit(*compositor, vr::Eye_Right, EyeTargets[1].ResolveTexture);
    glFlush();
    compositor->PostPresentHandoff();
    return true;
}

void SteamVRWrapper::UpdateDevicePoses() {
    if (!System) return;
    vr::IVRCompositor* compositor = vr::VRCompositor();
    if (!compositor) return;
    compositor->WaitGetPoses(RenderPoses.data(), kDeviceCount, nullptr, 0);
    std::array<bool, kDeviceCount> usable{};
    for (std::uint32_t device = 0; device < kDeviceCount; ++device) {
        usable[device] = IsUsable(RenderPoses[device]);
        if (usable[device]) DeviceMatrices[device] = PoseToMatrix(RenderPoses[device].mDeviceToAbsoluteTracking);
    }
    if (usable[0]) HeadPose = glm::inverse(DeviceMatrices[0]);
    const std::uint32_t tracker = TrackerDeviceIndex;
    if (IsValidDeviceIndex(tracker) && usable[tracker]) {
        std::lock_guard hold(PoseLock);
        TrackerPose = DeviceMatrices[tracker];
    }
    const std::uint32_t camera = CameraDeviceIndex;
    if (IsValidDeviceIndex(camera) && usable[camera]) {
        std::lock_guard hold(PoseLock);
        CameraPose = glm::inverse(DeviceMatrices[camera]);
    }
}

void SteamVRWrapper::RenderEye(int eye, int width, int height, const glm::dmat4& headPose,
                               const glm::dmat4& eyeFromHead, const glm::dmat4& projection,
                               const EyeTarget& target) {
    GL::SelectViewportCell(GL::PackCell(eye, 0));
    GL::CurrentRenderWidth = width;
    GL::CurrentRenderHeight = height;

    std::shared_ptr<Camera>& hmdEntry = Camera::FindOrInsert("HMD");
    if (!hmdEntry) hmdEntry = std::make_shared<Camera>();
    const std::shared_ptr<Camera> hmd = Camera::FindOrInsert("HMD");
    const std::shared_ptr<Camera> mainView = Camera::FindOrInsert("MainView");
    const glm::dmat4 view = eyeFromHead * headPose;
    if (hmd && mainView) {
        std::lock_guard hold(PoseLock);
        const glm::dmat4 tracker = ScaleToSceneUnits(TrackerPose) * TrackerOffset;
        hmd->FixedView = tracker;
        hmd->UseFixedView = TrackerTracking;
        hmd->UseOwnProjection = true;
        hmd->UseBaseMatrices = true;
        mainView->FixedView = tracker;
        mainView->UseFixedView = TrackerTracking;
        mainView->UseOwnProjection = PreviewInWindow;
        mainView->UseBaseMatrices = PreviewInWindow;
        hmd->Projection = projection;
        hmd->BaseMatrix = view;
        hmd->SecondBaseMatrix = headPose;
        if (eye == 0) {
            mainView->Projection = projection;
            mainView->BaseMatrix = view;
            mainView->SecondBaseMatrix = headPose;
        }
    }

    GL::DefaultFramebuffer = target.RenderFramebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, target.RenderFramebuffer);
    GL::DefaultDrawBuffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, width, height);
    // Undrawn pixels stay transparent; the window's clear colour is kept.
    GLfloat windowClear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, windowClear);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(windowClear[0], windowClear[1], windowClear[2], windowClear[3]);

    const GL::MatrixGuard matrix;
    const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    const GL::ClientAttribGuard clientAttributes(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(glm::value_ptr(projection));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(glm::value_ptr(view));
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    VRDocument::GetInstance()->BringSceneToFront();
    PrimaryControl3D::GetInstance()->Draw(glm::mat4(1.0f));
}
