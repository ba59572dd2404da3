#include "vr/runtime/VRWrapper.h"

#include <mutex>

namespace {

std::mutex wrapperLock;
std::shared_ptr<VRWrapperBase> wrapper;

}  // namespace

bool SteamVRWrapper::SetupContext() { return false; }

bool SteamVRWrapper::RenderFrame() { return false; }

void SteamVRWrapper::Shutdown() {}

void SteamVRWrapper::ResetSeatedPose() {}

unsigned SteamVRWrapper::GetEyeTexture(int) const { return 0; }

std::pair<int, int> SteamVRWrapper::GetRenderSize() const { return {0, 0}; }

bool IsVRAvailable() { return false; }

std::shared_ptr<VRWrapperBase> GetVRWrapper() {
    std::lock_guard hold(wrapperLock);
    return wrapper;
}

void SetVRWrapper(std::shared_ptr<VRWrapperBase> replacement) {
    std::shared_ptr<VRWrapperBase> previous;
    std::lock_guard hold(wrapperLock);
    previous = std::exchange(wrapper, std::move(replacement));
}

void ReleaseVRWrapper() { SetVRWrapper(nullptr); }
