#include "filters/kernels/NonMaxSuppression.h"

#include "filters/kernels/KernelRun.h"

namespace {

// normalize(0) is not a number, and rounding it to an integer offset is
// undefined: the length is tested first.
String NonMaxSuppressionSource(const char* qualifier) {
    return String("#version 430\n") + KernelLocalSizeLayout + "layout (" + qualifier +
           ", binding = 0) readonly uniform image3D ImageData;"
           "layout (r32f, binding = 1) writeonly uniform image3D OutputTexture;" + KernelVoxelSource +
           "void main() {"
           " ivec3 p = InvocationVoxel();"
           " vec4 grad = imageLoad(ImageData, p);"
           " float size = length(grad.xyz);"
           " float kept = 0.0;"
           " if (size > 0.0) {"
           "  ivec3 o = ivec3(round(grad.xyz / size));"
           "  if (grad.w > imageLoad(ImageData, p + o).w && grad.w > imageLoad(ImageData, p - o).w) kept = grad.w;"
           " }"
           " imageStore(OutputTexture, p, vec4(kept));"
           "}";
}

}  // namespace

KernelVariants& MakeNonMaxSuppressionProgram() {
    static KernelVariants variants("Non-Max Suppression", GL_RGBA32F, NonMaxSuppressionSource);
    return variants;
}

bool ComputeNonMaxSuppression(KernelVariants& program, const BasicVolumeTexture::Pointer& input,
                              const BasicVolumeTexture::Pointer& output) {
    if (!input || !output || input->dimensions != output->dimensions) return false;
    if (DataFormatOf(output->GetTextureId()) != GL_R32F) return false;
    const GLenum format = DataFormatOf(input->GetTextureId());
    return RunKernel(program.For(format, 4),
                     {{"ImageData", input->GetTextureId(), format, GL_READ_ONLY},
                      {"OutputTexture", output->GetTextureId(), GL_R32F, GL_WRITE_ONLY}},
                     {}, input->dimensions);
}
