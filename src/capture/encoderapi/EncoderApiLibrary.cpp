/*
 * Keeps one process-wide loader behind a mutex; loading copies it under the lock and calls the
 * copy after releasing it, so a loader may itself call SetEncoderApiLoader without deadlocking.
 */
#include "capture/encoderapi/EncoderApiLibrary.h"

#include <mutex>

namespace {

std::mutex& LoaderLock() {
    static std::mutex lock;
    return lock;
}

EncoderApiLoader& InstalledLoader() {
    static EncoderApiLoader loader;
    return loader;
}

}  // namespace

std::optional<EncoderApiLibrary> LoadEncoderApiLibrary(const char* fileName) {
    EncoderApiLoader loader;
    {
        std::lock_guard hold(LoaderLock());
        loader = InstalledLoader();
    }
    if (!loader) return SoftwareEncoderApiLibrary();
    return loader(fileName);
}

void SetEncoderApiLoader(EncoderApiLoader loader) {
    std::lock_guard hold(LoaderLock());
    InstalledLoader() = std::move(loader);
}
