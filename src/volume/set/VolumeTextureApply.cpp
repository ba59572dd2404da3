// Presentations on a set: applying a saved status, blending thresholds and
// windows towards it over the transition, and capturing one.
#include <algorithm>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/CurrentDrawSettings.h"
#include "volume/set/VolumeTexture.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

}  // namespace

void VolumeTexture::ApplyStatus(VolumeTextureStatus status) {
    {
        Guard hold(statusLock);
        // A new record, never changed once made: readers of the pending
        // status keep a consistent one.
        pendingStatus = std::make_shared<const VolumeTextureStatus>(status);
        SetSelectedIndex(status.TextureIndex);
        // Volumes that no setting names stay hidden.
        HideFrom(0);
        for (const TextureSetting& setting : status.TextureSettings) {
            const VolumePointer volume = FindByHash(setting.TextureHash).lock();
            if (!volume) continue;
            volume->hidden = setting.Hidden;
            volume->transferFunction.SetPresets(setting.TransferFunctionPresets);
        }
    }
    RenderTaskQueue::PostOrReplace([self = shared_from_this()] { self->UpdateTransferFunctions(); },
                                   "VolumeTexture::UpdateTransferFunctions");
}

void VolumeTexture::BlendWindows(float x) {
    Guard hold(statusLock);
    if (!pendingStatus) return;
    const float d = TransitionSeconds.load();
    if (x > d) {
        for (const TextureSetting& setting : pendingStatus->TextureSettings) {
            const VolumePointer volume = FindByHash(setting.TextureHash).lock();
            if (!volume) continue;
            volume->lowerThreshold = setting.ScanThreshold;
            volume->upperThreshold = setting.ScanThresholdHigh;
            volume->transferFunction.SetWindowMinimum(setting.WindowMinimum);
            volume->transferFunction.SetWindowMaximum(setting.WindowMaximum);
        }
        pendingStatus.reset();
        return;
    }
    // Each call blends from the values the volume has now, so over a series
    // of frames the values close in faster than linearly and land exactly
    // at x = d.
    // A transition of no length is over at once (and must not divide by 0).
    const float t = d > 0.0f ? std::clamp(std::min(d, std::max(x, 0.0f)) / d, 0.0f, 1.0f) : 1.0f;
    const auto blend = [t](float target, float current) { return t * target + (1.0f - t) * current; };
    for (const TextureSetting& setting : pendingStatus->TextureSettings) {
        const VolumePointer volume = FindByHash(setting.TextureHash).lock();
        if (!volume) continue;
        volume->lowerThreshold = blend(setting.ScanThreshold, volume->lowerThreshold);
        volume->upperThreshold = blend(setting.ScanThresholdHigh, volume->upperThreshold);
        TransferFunction& function = volume->transferFunction;
        function.SetWindowMinimum(blend(setting.WindowMinimum, function.GetWindowMinimum()));
        // Read after the minimum was set: setting it may have pushed the maximum.
        function.SetWindowMaximum(blend(setting.WindowMaximum, function.GetWindowMaximum()));
    }
}

void VolumeTexture::GetStatus(const Pointer& set, VolumeTextureStatus& out) {
    out.TextureSettings.clear();
    out.TextureIndex = GetSelectedIndex();
    if (!set) return;
    for (const VolumePointer& volume : set->GetVolumes()) {
        TextureSetting setting;
        setting.TextureHash = volume->GetKeptHash();
        setting.Hidden = volume->hidden;
        setting.ScanThreshold = volume->lowerThreshold;
        setting.ScanThresholdHigh = volume->upperThreshold;
        setting.WindowMinimum = volume->transferFunction.GetWindowMinimum();
        setting.WindowMaximum = volume->transferFunction.GetWindowMaximum();
        setting.TransferFunctionPresets = volume->transferFunction.GetPresets();
        out.TextureSettings.push_back(std::move(setting));
    }
}

std::shared_ptr<const VolumeTextureStatus> VolumeTexture::GetPendingStatus() const {
    Guard hold(statusLock);
    return pendingStatus;
}
