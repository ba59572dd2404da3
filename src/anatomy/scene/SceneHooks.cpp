#include "anatomy/scene/SceneHooks.h"

#include <mutex>

std::atomic<std::int32_t> CurrentBodyAreaNumber{0};
bool NoBodyArea = false;
bool NoBodyAreaTexture = false;
bool NoSaveFiles = false;

namespace {

// One lock for both hooks: they are set together at start-up and read
// rarely.
std::mutex hookLock;

BodyAreaSeriesLoader& SeriesLoader() {
    static BodyAreaSeriesLoader loader;
    return loader;
}

std::function<void()>& CentringHook() {
    static std::function<void()> hook;
    return hook;
}

// A copy of the hook, taken under the lock so the call runs outside it.
template <typename Hook>
Hook Copy(Hook& hook) {
    std::lock_guard hold(hookLock);
    return hook;
}

}  // namespace

void SetBodyAreaSeriesLoader(BodyAreaSeriesLoader loader) {
    std::lock_guard hold(hookLock);
    SeriesLoader() = std::move(loader);
}

std::shared_ptr<BasicVolumeTexture> LoadBodyAreaSeries(const String& folder, const String& id) {
    const BodyAreaSeriesLoader loader = Copy(SeriesLoader());
    return loader ? loader(folder, id) : nullptr;
}

void SetCenterOnTargetHook(std::function<void()> hook) {
    std::lock_guard hold(hookLock);
    CentringHook() = std::move(hook);
}

void CenterOnTarget() {
    if (const std::function<void()> hook = Copy(CentringHook())) hook();
}
