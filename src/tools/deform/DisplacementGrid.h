#pragma once
// The displacement grid both the deform tool and the alignment-quality form
// keep in the tool set: an RGBA16F volume of one voxel per template unit
// whose xyz are displacements, drawn by program 4. Its textures are made by
// the caller, on the render thread.
#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include "foundation/text/String.h"

class BasicVolumeTexture;

namespace deform {

constexpr std::int32_t GridProgramIndex = 4;

std::shared_ptr<BasicVolumeTexture> MakeDisplacementGrid(const String& name, const glm::ivec3& dimensions);

}  // namespace deform
