/*
 * Describes a displacement grid as a volume object with four half floats per voxel, unit spacing
 * and a single level; no OpenGL call is made, so the textures remain to be created.
 */
#include "tools/deform/DisplacementGrid.h"

#include <GL/glew.h>

#include "volume/data/BasicVolumeTexture.h"

namespace deform {

std::shared_ptr<BasicVolumeTexture> MakeDisplacementGrid(const String& name, const glm::ivec3& dimensions) {
    auto grid = std::make_shared<BasicVolumeTexture>(name);
    grid->name = name;
    grid->spacing = glm::dvec3(1.0);
    grid->dimensions = dimensions;
    grid->pixelType = GL_FLOAT;
    grid->pixelFormat = GL_RGBA;
    grid->internalFormat = GL_RGBA16F;
    grid->levelCount = 1;
    grid->programIndex = GridProgramIndex;
    return grid;
}

}  // namespace deform
