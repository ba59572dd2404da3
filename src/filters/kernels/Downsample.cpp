/*
 * Shrinks a one-channel volume on the GPU by averaging blocks of voxels into an R32F volume.
 * DownsampledSize fixes the output grid, and ComputeDownsample rejects an output of another size.
 * It then derives the block from the two sizes and passes it to the shader as Sampling, with the
 * program chosen by the input's data format.
 */
#include "filters/kernels/Downsample.h"

#include <glm/common.hpp>

#include "filters/kernels/KernelRun.h"

namespace {

// Shorter axes are kept whole.
constexpr int ShortestHalvedAxis = 8;
// Has to match the local_size values written into DownsamplerSource.
constexpr glm::ivec3 LocalSize{4, 4, 2};

// The qualifier is the input's image format, spliced in because GLSL 4.30 requires one on an image
// that is read.
String DownsamplerSource(const char* qualifier) {
    return String("#version 430\n"
                  "layout (local_size_x = 4, local_size_y = 4, local_size_z = 2) in;"
                  "layout (") +
           qualifier +
           ", binding = 0) readonly uniform image3D PrimeTexture;"
           "layout (r32f, binding = 1) writeonly uniform image3D OutputTexture;"
           "uniform ivec3 Sampling;" + KernelVoxelSource +
           "void main() {"
           " ivec3 p = InvocationVoxel();"
           " ivec3 origin = p * Sampling;"
           " float sum = 0.0;"
           " for (int z = 0; z < Sampling.z; ++z)"
           "  for (int y = 0; y < Sampling.y; ++y)"
           "   for (int x = 0; x < Sampling.x; ++x)"
           "    sum += imageLoad(PrimeTexture, origin + ivec3(x, y, z)).r;"
           " imageStore(OutputTexture, p, vec4(sum / float(Sampling.x * Sampling.y * Sampling.z)));"
           "}";
}

// The limit applies to the halved length: 15 stays 15 because 15 / 2 is 7, while 16 and 17 both
// become 8.
int HalvedAxis(int size) { return size / 2 < ShortestHalvedAxis ? size : size / 2; }

}  // namespace

glm::ivec3 DownsampledSize(const glm::ivec3& inputSize) {
    return {HalvedAxis(inputSize.x), HalvedAxis(inputSize.y), HalvedAxis(inputSize.z)};
}

glm::ivec3 DownsampleFactors(const glm::ivec3& inputSize, const glm::ivec3& outputSize) {
    // Keeps an output axis of 0 from dividing by zero.
    const glm::ivec3 positive = glm::max(outputSize, glm::ivec3(1));
    return glm::max(inputSize / positive, glm::ivec3(1));
}

KernelVariants& MakeDownsamplerProgram() {
    static KernelVariants variants("Downsampler", GL_R32F, DownsamplerSource);
    return variants;
}

bool ComputeDownsample(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& output) {
    // Equal sizes also bound the work: each factor is then 1 or 2, so a block has at most 8
    // voxels.
    if (!input || !output || output->dimensions != DownsampledSize(input->dimensions)) return false;
    if (DataFormatOf(output->GetTextureId()) != GL_R32F) return false;
    const glm::ivec3 factors = DownsampleFactors(input->dimensions, output->dimensions);
    const GLenum format = DataFormatOf(input->GetTextureId());
    return RunKernel(
        MakeDownsamplerProgram().For(format, 1),
        {{"PrimeTexture", input->GetTextureId(), format, GL_READ_ONLY},
         {"OutputTexture", output->GetTextureId(), GL_R32F, GL_WRITE_ONLY}},
        [&](GLuint id) { glUniform3i(glGetUniformLocation(id, "Sampling"), factors.x, factors.y, factors.z); },
        output->dimensions, LocalSize);
}
