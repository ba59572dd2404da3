/*
 * Keeps one grid matched to the wanted size and present in the tool set. Ensure runs on the main
 * thread and replaces the grid there, while the lock covers just the pointer, so other threads can
 * take a copy through Get.
 */
#include "tools/deform/DisplacementGridSlot.h"

#include "tools/deform/DeformField.h"
#include "tools/deform/DisplacementGrid.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"

namespace deform {

std::shared_ptr<BasicVolumeTexture> DisplacementGridSlot::Get() const {
    std::lock_guard hold(lock_);
    return grid_;
}

void DisplacementGridSlot::Ensure(VolumeTexture& tools, const glm::ivec3& size,
                                  const std::function<void(std::size_t mebibytes)>& refused) {
    std::shared_ptr<BasicVolumeTexture> grid = Get();
    if (grid && grid->dimensions == size) {
        if (!tools.Contains(grid)) {
            tools.AddVolume(grid);
            tools.HideVolume(grid);
        }
        return;
    }
    if (grid) {
        tools.RemoveVolume(grid);
        std::lock_guard hold(lock_);
        grid_.reset();
    }
    // Each 512 x 512 slice takes 2 MiB, so 256 slices fit exactly and 257 are refused.
    if (!GridFits(size)) {
        if (size != refusedSize_) {
            refusedSize_ = size;
            refused(std::size_t(GridBytes(size) >> 20));
        }
        return;
    }
    grid = MakeDisplacementGrid(gridName_, size);
    // The textures are made before the pointer is published, so Get cannot hand out a grid still
    // waiting for them.
    grid->CreateGLTextures();
    {
        std::lock_guard hold(lock_);
        grid_ = grid;
    }
    tools.AddVolume(grid);
    tools.HideVolume(grid);
}

void DisplacementGridSlot::ShowOrHide(VolumeTexture& tools, bool shown) const {
    const std::shared_ptr<BasicVolumeTexture> grid = Get();
    if (shown)
        tools.ShowVolume(grid);
    else
        tools.HideVolume(grid);
}

}  // namespace deform
