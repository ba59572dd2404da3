#pragma once
// The VR runtime as start-up, the main loop and the shutdown see it: one
// wrapper per process, set once at start-up when the user chose VR and the
// runtime came up, and released by the main loop when the runtime stops
// rendering or by the shutdown. The pointer is read on several threads
// (the main loop, forms on the mouse input thread), so it is only ever
// copied under its lock.
#include <GL/glew.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <glm/mat4x4.hpp>

#include "foundation/text/String.h"
#include "vr/runtime/EyePictures.h"
#include "vr/sim/OpenVR.h"

class VRWrapperBase {
public:
    virtual ~VRWrapperBase() = default;

    // Initialises the runtime, the per-eye render targets and the compositor
    // and starts the VR input thread; false when any of them is missing.
    [[nodiscard]] virtual bool SetupContext() = 0;
    // Renders and submits both eyes when the headset wants its next frame
    // (a frame not yet due is left to a later call, which the caller's own
    // frame does not wait for); false when the runtime can no longer render
    // (the caller then drops the wrapper).
    [[nodiscard]] virtual bool RenderFrame() = 0;
    // Ends the VR input thread, shuts the runtime down, frees the eye buffers.
    virtual void Shutdown() = 0;
    virtual void ResetSeatedPose() = 0;
    // A GL texture name: 0 left eye, 1 right eye, -2 and -1 the half-size views.
    virtual unsigned GetEyeTexture(int index) const = 0;
    // The recommended per-eye render size in pixels.
    virtual std::pair<int, int> GetRenderSize() const = 0;

    // The calls below have neutral defaults: a wrapper without eye targets
    // and tracking files (a test's, say) has no depth buffer to give and
    // no offsets to reset.
    // The depth texture of the eye whose viewport cell is selected.
    virtual unsigned GetEyeDepthBuffer() const { return 0; }
    // The resolve framebuffer of eye 0 or 1; 0 for any other index.
    virtual unsigned GetEyeResolveFramebuffer(int) const { return 0; }
    // The camera projection back to the left eye's and its offset to the identity.
    virtual void ResetHMDPose() {}
    virtual void ResetTrackerOffset() {}
    // Tracking settings files (see TrackingSettings.h); a file that cannot
    // be used resets the offset as the two calls above do.
    virtual void LoadTrackerSettings(const String&) {}
    virtual void LoadCameraSettings(const String&) {}
};

// The five GL objects of one eye or camera view: 4-sample targets that are
// drawn into and an 8-bit texture they are resolved into.
struct EyeTarget {
    GLuint DepthTexture = 0;
    GLuint ColorTexture = 0;
    GLuint RenderFramebuffer = 0;
    GLuint ResolveTexture = 0;
    GLuint ResolveFramebuffer = 0;
};

// The headset runtime's wrapper. Matrices are column-major (GLM), the
// identity until set; the runtime's row-major matrices are transposed on
// the way in.
//
// Threads: everything runs on the main thread except the VR input thread
// (reads Running), the settings loaders (the thread completing a file
// chooser) and ResetHMDPose from the form (mouse input thread). The tracker
// and camera fields are therefore touched only under PoseLock, which is
// re-entrant; never wait for the main thread while holding it.
class SteamVRWrapper : public VRWrapperBase {
public:
    SteamVRWrapper();
    // Joins the input thread when Shutdown was not called.
    ~SteamVRWrapper() override;
    SteamVRWrapper(const SteamVRWrapper&) = delete;
    SteamVRWrapper& operator=(const SteamVRWrapper&) = delete;

    [[nodiscard]] bool SetupContext() override;
    [[nodiscard]] bool RenderFrame() override;
    // Clears Running, joins the input thread, shuts the runtime down and
    // frees the eye targets. Idempotent.
    void Shutdown() override;
    void ResetSeatedPose() override;
    unsigned GetEyeDepthBuffer() const override;
    unsigned GetEyeTexture(int index) const override;
    unsigned GetEyeResolveFramebuffer(int index) const override;
    std::pair<int, int> GetRenderSize() const override;
    void ResetHMDPose() override;
    void ResetTrackerOffset() override;
    void LoadTrackerSettings(const String& path) override;
    void LoadCameraSettings(const String& path) override;

    // Renders one eye (0, 1) or camera view (-2, -1) into its target.
    void RenderEye(int eye, int width, int height, const glm::dmat4& headPose, const glm::dmat4& eyeFromHead,
                   const glm::dmat4& projection, const EyeTarget& target);
    // Waits for the compositor's poses and takes the head, tracker and camera poses.
    void UpdateDevicePoses();

    vr::IVRSystem* System = nullptr;
    // Tracking space to head: the inverse of the headset's pose.
    glm::dmat4 HeadPose{1.0};
    std::array<glm::dmat4, 2> EyeFromHead{glm::dmat4(1.0), glm::dmat4(1.0)};
    mutable std::recursive_mutex PoseLock;
    glm::dmat4 TrackerPose{1.0};    // locked; device to tracking space
    glm::dmat4 TrackerOffset{1.0};  // locked
    glm::dmat4 CameraPose{1.0};     // locked; tracking space to camera device
    glm::dmat4 CameraOffset{1.0};   // locked
    std::array<glm::dmat4, 2> EyeProjection{glm::dmat4(1.0), glm::dmat4(1.0)};
    glm::dmat4 CameraProjection{1.0};  // locked
    // Eye 0, eye 1, the foreground (-2) and the background (-1) camera view.
    std::array<EyeTarget, 4> EyeTargets{};
    std::uint32_t RenderWidth = 0;
    std::uint32_t RenderHeight = 0;
    // The input thread runs while this is set.
    std::atomic<bool> Running{true};
    // How many views RenderFrame has drawn; a view whose picture still
    // holds is not drawn again (EyePictures.h). Main thread.
    std::uint64_t ViewsDrawn = 0;

private:
    bool InitCompositor();
    bool CreateEyeTargets();
    bool CreateEyeTarget(int width, int height, EyeTarget& target);
    void UpdateEyeMatrices();
    glm::dmat4 GetEyeProjection(int eye) const;
    glm::dmat4 GetEyeFromHead(int eye) const;
    void StopInputThread();

    std::thread inputThread_;
    std::mutex threadLock_;
    EyePictures pictures_;
};

// The 4x4 form of a runtime pose: its rows as the first three rows,
// (0, 0, 0, 1) as the fourth.
glm::dmat4 PoseToMatrix(const vr::HmdMatrix34_t& pose);
// A copy whose translation is scaled from metres into scene units.
glm::dmat4 ScaleToSceneUnits(const glm::dmat4& matrix);
inline constexpr double kSceneUnitsPerMetre = 666.6666870117188;

// True when a VR runtime is installed and a headset is present.
bool IsVRAvailable();

// A copy of the process's wrapper; empty outside VR mode. Any thread.
std::shared_ptr<VRWrapperBase> GetVRWrapper();
void SetVRWrapper(std::shared_ptr<VRWrapperBase> wrapper);
// Empties the pointer; the wrapper goes when its last copy does.
void ReleaseVRWrapper();
