/*
 * Brings the OpenVR runtime up and down and keeps what a frame needs from it: the eye matrices,
 * the GL targets and the tracking offsets. SetupContext initialises the runtime, reads the
 * matrices, makes the targets and starts the input thread through InitCompositor, then resets the
 * seated and camera poses. Shutdown joins that thread before it ends the runtime. PoseLock guards
 * the camera and tracker fields, threadLock_ the thread handle, and wrapperLock the process-wide
 * pointer that GetVRWrapper copies.
 */
#include "vr/runtime/VRWrapper.h"

#include <cstdio>

#include <glm/gtc/matrix_inverse.hpp>

#include "foundation/logging/Log.h"
#include "gl/view/SceneNearFar.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/WindowState.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/Interaction3D.h"
#include "vr/runtime/TrackingSettings.h"
#include "vr/runtime/VRInputThread.h"
#include "vr/scene/VRDocument.h"

namespace {

std::mutex wrapperLock;
std::shared_ptr<VRWrapperBase> wrapper;

// Maps an eye or view index to its place in EyeTargets: 0 and 1 stay, -2 becomes 2 and -1 becomes
// 3. Anything else gives -1, which callers must test before indexing.
constexpr int TargetSlot(int eye) {
    switch (eye) {
        case 0: return 0;
        case 1: return 1;
        case -2: return 2;
        case -1: return 3;
        default: return -1;
    }
}

void DeleteEyeTarget(EyeTarget& target) {
    // Nothing made, nothing to delete: no GL call without a context.
    if (!target.DepthTexture && !target.ColorTexture && !target.RenderFramebuffer && !target.ResolveTexture &&
        !target.ResolveFramebuffer)
        return;
    glDeleteTextures(1, &target.DepthTexture);
    glDeleteTextures(1, &target.ColorTexture);
    glDeleteFramebuffers(1, &target.RenderFramebuffer);
    glDeleteTextures(1, &target.ResolveTexture);
    glDeleteFramebuffers(1, &target.ResolveFramebuffer);
    // Zeroed names make a second call return at the check above instead of deleting names GL may
    // have handed out again.
    target = {};
}

// Width over height, so 1920 by 1080 gives about 1.78. A height of 0 is taken as 1 to keep the
// quotient finite.
double WindowAspect() { return double(GL::WindowWidth) / double(GL::WindowHeight > 0 ? GL::WindowHeight : 1); }

}  // namespace

glm::dmat4 PoseToMatrix(const vr::HmdMatrix34_t& pose) {
    glm::dmat4 m(1.0);
    // GLM indexes by column first, so the runtime's m[row][column] is stored as m[column][row].
    // The translation, in the runtime's column 3, ends up in m[3]: pose.m[0][3] becomes m[3][0].
    // The fourth row keeps the identity's 0, 0, 0, 1.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) m[column][row] = pose.m[row][column];
    return m;
}

glm::dmat4 ScaleToSceneUnits(const glm::dmat4& matrix) {
    glm::dmat4 scaled = matrix;
    // Just the translation column changes, since a rotation has no unit. A device 1.5 metres along
    // an axis ends up about 1000 scene units along it.
    for (int row = 0; row < 3; ++row) scaled[3][row] *= kSceneUnitsPerMetre;
    return scaled;
}

SteamVRWrapper::SteamVRWrapper() = default;

// Destroying a std::thread that is still joinable ends the process, so the thread must be joined
// before the members go. Running is cleared first, because the thread repeats its passes while it
// is set and the join would not return.
SteamVRWrapper::~SteamVRWrapper() {
    Running = false;
    StopInputThread();
}

bool SteamVRWrapper::SetupContext() {
    vr::EVRInitError error = vr::VRInitError_None;
    vr::IVRSystem* system = vr::VR_Init(&error, vr::VRApplication_Scene);
    if (error != vr::VRInitError_None || !system) {
        System = nullptr;
        Log(String::Format("Unable to init VR runtime: %s", vr::VR_GetVRInitErrorAsEnglishDescription(error)));
        return false;
    }
    // System has to be set before the next two calls: without it the matrix getters return zero
    // matrices and CreateEyeTargets makes nothing.
    System = system;
    UpdateEyeMatrices();
    CreateEyeTargets();
    if (!InitCompositor()) {
        std::printf("%s - Failed to initialize VR Compositor!\n", "SteamVRWrapper::SetupContext");
        std::fflush(stdout);
        return false;
    }
    // ResetHMDPose copies EyeProjection[0] into the camera projection, so it has to come after
    // UpdateEyeMatrices.
    ResetSeatedPose();
    ResetHMDPose();
    return true;
}

bool SteamVRWrapper::InitCompositor() {
    vr::IVRCompositor* compositor = vr::VRCompositor();
    if (!compositor) {
        std::printf("Compositor initialization failed. See log file for details\n");
        std::fflush(stdout);
        return false;
    }
    compositor->ForceInterleavedReprojectionOn(true);
    vr::Compositor_FrameTiming timing{};
    // The runtime tells the caller's struct layout by this size, so it is filled in before the
    // call.
    timing.m_nSize = sizeof(timing);
    compositor->GetFrameTiming(&timing);
    // All three exist before the first input arrives.
    PrimaryControl3D::GetInstance();
    Interaction3D::GetInstance();
    VRDocument::GetInstance();
    std::lock_guard hold(threadLock_);
    // The handle must not hold a running thread here, as assigning over a joinable std::thread
    // ends the process. The lock keeps the assignment apart from a join in StopInputThread.
    inputThread_ = StartVRInputThread(*this);
    return true;
}

void SteamVRWrapper::UpdateEyeMatrices() {
    for (int eye = 0; eye < 2; ++eye) {
        EyeProjection[eye] = GetEyeProjection(eye);
        EyeFromHead[eye] = GetEyeFromHead(eye);
    }
}

glm::dmat4 SteamVRWrapper::GetEyeProjection(int eye) const {
    if (!System) return glm::dmat4(0.0);
    const vr::HmdMatrix44_t p = System->GetProjectionMatrix(vr::EVREye(eye), GL::SceneNearFar.nearDistance,
                                                            GL::SceneNearFar.farDistance);
    glm::dmat4 m(0.0);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) m[column][row] = p.m[row][column];
    return m;
}

glm::dmat4 SteamVRWrapper::GetEyeFromHead(int eye) const {
    if (!System) return glm::dmat4(0.0);
    // The runtime gives eye to head, while rendering needs head to eye, hence the inverse.
    return glm::inverse(PoseToMatrix(System->GetEyeToHeadTransform(vr::EVREye(eye))));
}

bool SteamVRWrapper::CreateEyeTargets() {
    if (!System) return false;
    System->GetRecommendedRenderTargetSize(&RenderWidth, &RenderHeight);
    CreateEyeTarget(int(RenderWidth), int(RenderHeight), EyeTargets[0]);
    CreateEyeTarget(int(RenderWidth), int(RenderHeight), EyeTargets[1]);
    // The camera views take half the window in each direction, for example 960 by 540 for a 1920
    // by 1080 window. The size is read once here, so a later resize does not change these targets.
    const int viewWidth = GL::WindowWidth / 2, viewHeight = GL::WindowHeight / 2;
    CreateEyeTarget(viewWidth, viewHeight, EyeTargets[2]);
    CreateEyeTarget(viewWidth, viewHeight, EyeTargets[3]);
    return true;
}

bool SteamVRWrapper::CreateEyeTarget(int width, int height, EyeTarget& target) {
    glGenFramebuffers(1, &target.RenderFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.RenderFramebuffer);
    glGenTextures(1, &target.DepthTexture);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, target.DepthTexture);
    // Depth and colour use the same 4 samples and fixed sample locations; a framebuffer whose
    // attachments differ in these is incomplete.
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, 4, GL_DEPTH24_STENCIL8, width, height, GL_TRUE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D_MULTISAMPLE,
                           target.DepthTexture, 0);
    glGenTextures(1, &target.ColorTexture);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, target.ColorTexture);
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, 4, GL_RGBA16F, width, height, GL_TRUE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, target.ColorTexture, 0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);

    glGenFramebuffers(1, &target.ResolveFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.ResolveFramebuffer);
    glGenTextures(1, &target.ResolveTexture);
    glBindTexture(GL_TEXTURE_2D, target.ResolveTexture);
    // The texture has a single level. GL's default minifying filter expects mipmaps and would
    // leave it incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.ResolveTexture, 0);
    glBindTexture(GL_TEXTURE_2D, 0);

    // An incomplete target is drawn into all the same; it only reports.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    GL::DefaultFramebuffer = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void SteamVRWrapper::StopInputThread() {
    std::lock_guard hold(threadLock_);
    // The thread never stops itself this way: a call from it would wait for ever.
    if (inputThread_.joinable() && inputThread_.get_id() != std::this_thread::get_id()) inputThread_.join();
}

void SteamVRWrapper::Shutdown() {
    Running = false;
    // The input thread's pass asks the runtime: it ends before the runtime does.
    StopInputThread();
    if (System) {
        vr::VR_Shutdown();
        // A null System makes a second Shutdown skip the runtime, and ResetSeatedPose and the
        // matrix getters no longer call into it.
        System = nullptr;
    }
    DeleteEyeTarget(EyeTargets[0]);
    DeleteEyeTarget(EyeTargets[1]);
}

void SteamVRWrapper::ResetSeatedPose() {
    if (!System) return;
    // The seated space is selected before the zero pose is reset, so that the compositor's poses
    // are measured from the new zero.
    if (vr::IVRCompositor* compositor = vr::VRCompositor()) compositor->SetTrackingSpace(vr::TrackingUniverseSeated);
    System->ResetSeatedZeroPose();
}

// Column 0 gives the left eye's depth texture and any other column the right eye's, the camera
// views included.
unsigned SteamVRWrapper::GetEyeDepthBuffer() const {
    // The column is the eye index, signed: -2 and -1 are packed unsigned.
    const auto column = std::int32_t(std::uint32_t(GL::CurrentCell.load() & 0xffffffffu));
    return column == 0 ? EyeTargets[0].DepthTexture : EyeTargets[1].DepthTexture;
}

unsigned SteamVRWrapper::GetEyeTexture(int index) const {
    const int slot = TargetSlot(index);
    return slot < 0 ? 0 : EyeTargets[std::size_t(slot)].ResolveTexture;
}

unsigned SteamVRWrapper::GetEyeResolveFramebuffer(int index) const {
    return index == 0 || index == 1 ? EyeTargets[std::size_t(index)].ResolveFramebuffer : 0;
}

std::pair<int, int> SteamVRWrapper::GetRenderSize() const { return {int(RenderWidth), int(RenderHeight)}; }

void SteamVRWrapper::ResetHMDPose() {
    std::lock_guard hold(PoseLock);
    CameraProjection = EyeProjection[0];
    CameraOffset = glm::dmat4(1.0);
}

void SteamVRWrapper::ResetTrackerOffset() {
    std::lock_guard hold(PoseLock);
    TrackerOffset = glm::dmat4(1.0);
}

void SteamVRWrapper::LoadTrackerSettings(const String& path) {
    std::lock_guard hold(PoseLock);
    glm::dmat4 unusedProjection(1.0);
    // A tracker has no projection of its own, so the one read goes into a local and is dropped. On
    // failure ResetTrackerOffset takes PoseLock again on the same thread, which works because the
    // mutex is recursive.
    if (!ReadTrackingSettingsFile(path, WindowAspect(), unusedProjection, TrackerOffset)) ResetTrackerOffset();
}

void SteamVRWrapper::LoadCameraSettings(const String& path) {
    std::lock_guard hold(PoseLock);
    if (!ReadTrackingSettingsFile(path, WindowAspect(), CameraProjection, CameraOffset)) ResetHMDPose();
}

// Both questions can be asked before VR_Init, so this works without starting the runtime.
bool IsVRAvailable() { return vr::VR_IsRuntimeInstalled() && vr::VR_IsHmdPresent(); }

std::shared_ptr<VRWrapperBase> GetVRWrapper() {
    std::lock_guard hold(wrapperLock);
    return wrapper;
}

void SetVRWrapper(std::shared_ptr<VRWrapperBase> replacement) {
    // Declared before the lock so that it is destroyed after the lock is released. If this was the
    // last copy, the old wrapper's destructor joins its input thread, and doing that under
    // wrapperLock could block a thread that is calling GetVRWrapper.
    std::shared_ptr<VRWrapperBase> previous;
    std::lock_guard hold(wrapperLock);
    previous = std::exchange(wrapper, std::move(replacement));
}

void ReleaseVRWrapper() { SetVRWrapper(nullptr); }
