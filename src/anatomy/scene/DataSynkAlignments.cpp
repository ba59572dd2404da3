// Resetting and reorienting the alignment of the reference anatomy with the
// scans.
#include <memory>
#include <utility>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "volume/set/VolumeTexture.h"

void DataSynk::ResetAlignments() {
    // Copies of the slots: ChangeBodyArea may empty them on the main thread
    // meanwhile, and the copies keep what is reset alive until done.
    if (const std::shared_ptr<VolumeTexture> volumes = GetVolumeTexture()) volumes->ResetTransform();
    if (const std::shared_ptr<BodyArea> area = GetBodyArea()) area->ResetAlignment();
}

void DataSynk::ReplaceScene(std::shared_ptr<BodyArea> area, std::shared_ptr<VolumeTexture> volumes) {
    bodyArea_.Set(std::move(area));
    volumes_.Set(std::move(volumes));
}
