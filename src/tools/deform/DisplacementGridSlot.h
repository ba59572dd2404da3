#pragma once
// The displacement grid a grid tool (deform, smudge) keeps in the scene's
// tool volume set: made at the template's size, remade when that size
// changes, put back when "Remove All Objects" emptied the set, and shown or
// hidden per the tool's "Preview". The passes and the frame read it on the
// main thread, the imprint on the OpenGL worker, so the pointer has a lock
// of its own.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include <glm/vec3.hpp>

#include "foundation/text/String.h"

class BasicVolumeTexture;
class VolumeTexture;

namespace deform {

class DisplacementGridSlot {
public:
    explicit DisplacementGridSlot(String gridName) : gridName_(std::move(gridName)) {}

    std::shared_ptr<BasicVolumeTexture> Get() const;

    // Main thread (the textures are made here). Keeps a grid of `size` in
    // `tools`; a size the card cannot hold leaves no grid and calls
    // `refused` with the grid's size in MiB, once per refused size rather
    // than every frame.
    void Ensure(VolumeTexture& tools, const glm::ivec3& size,
                const std::function<void(std::size_t mebibytes)>& refused);

    void ShowOrHide(VolumeTexture& tools, bool shown) const;

private:
    const String gridName_;
    mutable std::mutex lock_;
    std::shared_ptr<BasicVolumeTexture> grid_;
    glm::ivec3 refusedSize_{0, 0, 0};
};

}  // namespace deform
