// The set's per-frame update: volume transforms, the upload pass, the
// alignment and its outline, and playback of the volumes as a 4D series.
#include <glm/matrix.hpp>

#include <atomic>
#include <cmath>
#include <limits>

#include "foundation/threads/FrameDemand.h"
#include "foundation/time/Clock.h"
#include "gl/window/ThreadContract.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// When playback last advanced, one value for both sets; not a number until
// the first playback step of the process (or after a restart).
std::atomic<double> lastAdvance{std::numeric_limits<double>::quiet_NaN()};

}  // namespace

void VolumeTexture::RestartPlaybackClock() { lastAdvance = std::numeric_limits<double>::quiet_NaN(); }

void VolumeTexture::Update() {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    for (const VolumePointer& volume : GetVolumes()) volume->UpdateTransform();
    bool uploaded = false;
    {
        Guard upload(UploadLock());
        if (!allUploaded) uploaded = UploadPass();
    }
    // Posted once the upload lock is free: the render queue's lock comes
    // before it, and the drain holds that lock while a task may wait for
    // the upload lock.
    if (uploaded) TexturesModified();
    Element::CreateElementFBO();

    const glm::dmat4 inverse = glm::inverse(ComposeAlignment());
    {
        Guard hold(transformLock);
        inverseAlignment = inverse;
    }
    // Every frame: the volumes' own transforms move the bounds too. The
    // outline is rebuilt only when the bounds differ from the last ones.
    RefreshBoundingBox();

    if (play) {
        PlayStep();
        // The next volume comes on the clock.
        FrameDemand::Request();
    }
}

void VolumeTexture::PlayStep() {
    const double now = MonotonicMilliseconds();
    double expected = std::numeric_limits<double>::quiet_NaN();
    if (std::isnan(lastAdvance.load())) lastAdvance.compare_exchange_strong(expected, now);

    const VolumeList copy = GetVolumes();
    const std::size_t n = copy.size();
    if (n == 0) return;
    // Only the volume at the play index is shown; the user's own show and
    // hide settings give way while playing. A newly reached volume shows
    // from the next frame on.
    const std::int32_t index = playIndex;
    for (std::size_t j = 0; j < n; ++j) copy[j]->hidden = std::int64_t(j) != std::int64_t(index);

    // A rate of 0 makes the interval infinite: the index never advances.
    if (now - lastAdvance.load() <= 1000.0 / playRate.load()) return;
    const std::int32_t k = std::int32_t((std::int64_t(index) + 1) % std::int64_t(n));
    playIndex = k;
    lastAdvance = now;
    if (!sync || k == 0 || std::size_t(k) >= n) return;
    const BasicVolumeTexture::Pointer& first = copy.front();
    const BasicVolumeTexture::Pointer& reached = copy[std::size_t(k)];
    reached->lowerThreshold = first->lowerThreshold.load();
    reached->upperThreshold = first->upperThreshold.load();
    reached->transferFunction.SetWindowMinimum(first->transferFunction.GetWindowMinimum());
    reached->transferFunction.SetWindowMaximum(first->transferFunction.GetWindowMaximum());
    reached->transferFunction.SetPresets(first->transferFunction.GetPresets());
    reached->UpdateTransferFunction();
}
