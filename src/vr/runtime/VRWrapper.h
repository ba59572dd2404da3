#pragma once
// The VR runtime as start-up, the main loop and the shutdown see it: one
// wrapper per process, set once at start-up when the user chose VR and the
// runtime came up, and released by the main loop when the runtime stops
// rendering or by the shutdown. The pointer is read on several threads
// (the main loop, forms on the mouse input thread), so it is only ever
// copied under its lock.
#include <memory>
#include <utility>

class VRWrapperBase {
public:
    virtual ~VRWrapperBase() = default;

    // Initialises the runtime, the per-eye render targets and the compositor
    // and starts the VR input thread; false when any of them is missing.
    [[nodiscard]] virtual bool SetupContext() = 0;
    // Renders and submits both eyes; false when the runtime can no longer
    // render (the caller then drops the wrapper).
    [[nodiscard]] virtual bool RenderFrame() = 0;
    // Ends the VR input thread, shuts the runtime down, frees the eye buffers.
    virtual void Shutdown() = 0;
    virtual void ResetSeatedPose() = 0;
    // A GL texture name: 0 left eye, 1 right eye, -2 and -1 the half-size views.
    virtual unsigned GetEyeTexture(int index) const = 0;
    // The recommended per-eye render size in pixels.
    virtual std::pair<int, int> GetRenderSize() const = 0;
};

// The OpenVR runtime wrapper. This machine has no runtime: the stand-in
// never comes up (SetupContext and RenderFrame are false) and owns nothing.
class SteamVRWrapper : public VRWrapperBase {
public:
    [[nodiscard]] bool SetupContext() override;
    [[nodiscard]] bool RenderFrame() override;
    void Shutdown() override;
    void ResetSeatedPose() override;
    unsigned GetEyeTexture(int index) const override;
    std::pair<int, int> GetRenderSize() const override;
};

// True when a VR runtime is installed and a headset is present; never here.
bool IsVRAvailable();

// A copy of the process's wrapper; empty outside VR mode. Any thread.
std::shared_ptr<VRWrapperBase> GetVRWrapper();
void SetVRWrapper(std::shared_ptr<VRWrapperBase> wrapper);
// Empties the pointer; the wrapper goes when its last copy does.
void ReleaseVRWrapper();
