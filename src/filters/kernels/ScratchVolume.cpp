#include "filters/kernels/ScratchVolume.h"

#include "filters/kernels/KernelRun.h"
#include "filters/kernels/KernelVariants.h"
#include "filters/registry/FilterRun.h"
#include "gl/compute/ImageFormat.h"
#include "gl/textures/GLFormats.h"
#include "gl/textures/TextureHandle.h"
#include "gl/textures/TextureManager.h"

namespace {

// One set of programs per target format, made on the first copy into it
// and kept for the process: a one-channel target takes the source's red
// channel, a four-channel one all four.
KernelVariants& CopyKernels(GLenum targetFormat) {
    static KernelVariants scalar("Filter::CopyToWorking", GL_R32F, [](const char* qualifier) {
        return String("#version 430\n") + KernelLocalSizeLayout + "layout (" + qualifier +
               ", binding = 0) readonly uniform image3D InputData;"
               "layout (r32f, binding = 1) writeonly uniform image3D OutputData;" + KernelVoxelSource +
               "void main() {"
               " ivec3 p = InvocationVoxel();"
               " imageStore(OutputData, p, vec4(imageLoad(InputData, p).r));"
               "}";
    });
    static KernelVariants vector("Filter::CopyVectorsToWorking", GL_RGBA32F, [](const char* qualifier) {
        return String("#version 430\n") + KernelLocalSizeLayout + "layout (" + qualifier +
               ", binding = 0) readonly uniform image3D InputData;"
               "layout (rgba32f, binding = 1) writeonly uniform image3D OutputData;" + KernelVoxelSource +
               "void main() {"
               " ivec3 p = InvocationVoxel();"
               " imageStore(OutputData, p, imageLoad(InputData, p));"
               "}";
    });
    return targetFormat == GL_RGBA32F ? vector : scalar;
}

}  // namespace

BasicVolumeTexture::Pointer MakeScratchVolume(const BasicVolumeTexture::Pointer& source, const String& suffix,
                                              GLenum internalFormat) {
    if (!source) return nullptr;
    const BasicVolumeTexture::Pointer scratch = source->MakeDerived(suffix, internalFormat, false);
    // Its textures are registered by name: a scratch named like a live
    // volume would take that volume's data texture.
    scratch->name = UniqueResultName(scratch->name);
    // Only the data texture: the gradient, the mask and the histogram that
    // CreateGLTextures adds would cost several times the data on a large
    // scan and serve nothing, since a scratch volume is never drawn.
    const String textureName = "Texture3D " + scratch->name;
    if (TextureManager::Instance().Allocate(textureName, 3) != TextureResult::Done) return nullptr;
    scratch->dataTexture = TextureManager::Instance().Get(textureName);
    const glm::ivec3 d = scratch->dimensions;
    const int channels = GL::ComponentCount(scratch->internalFormat);
    if (scratch->dataTexture->Upload3D(nullptr, channels, d.x, d.y, d.z, GL_FLOAT, GL::BaseFormatFor(scratch->internalFormat),
                                       scratch->internalFormat) != TextureResult::Done)
        return nullptr;
    return scratch;
}

bool CopyVolumeOnGpu(const BasicVolumeTexture::Pointer& source, const BasicVolumeTexture::Pointer& target) {
    if (!source || !target || source->dimensions != target->dimensions) return false;
    const GLuint from = source->GetTextureId(), to = target->GetTextureId();
    const GLenum targetFormat = DataFormatOf(to);
    if (targetFormat != GL_R32F && targetFormat != GL_RGBA32F) return false;
    const GLenum format = DataFormatOf(from);
    const int channels = GL::ImageFormatOf(format).channels;
    // A four-channel target needs four channels to copy.
    const bool readable = targetFormat == GL_R32F ? channels > 0 : channels == 4;
    const glComputeShader* program = readable ? CopyKernels(targetFormat).For(format, channels) : nullptr;
    return RunKernel(program,
                     {{"InputData", from, format, GL_READ_ONLY}, {"OutputData", to, targetFormat, GL_WRITE_ONLY}},
                     {}, source->dimensions);
}
