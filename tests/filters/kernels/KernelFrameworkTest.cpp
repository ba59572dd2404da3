// The kernel framework: the launch's group counts, every voxel of a volume
// visited exactly once whatever its size, the copy kernel, refusals of
// unlinked programs and missing volumes, and scratch names.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "filters/kernels/KernelRun.h"
#include "filters/kernels/KernelVariants.h"
#include "filters/kernels/ScratchVolume.h"
#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"
#include "gl/compute/ComputeProgram.h"
#include "gl/compute/DispatchCompute.h"
#include "gl/shaders/glComputeShader.h"
#include "support/RawLogCapture.h"

namespace {

using kerneltest::IndexOf;

// Checks the shared machinery that runs compute kernels over volumes. Small shaders written in the
// tests count what a launch really executes, through a storage buffer for the groups and an atomic
// image for the voxels. The copy kernel is then run on volumes whose values reveal a skipped or
// misplaced voxel. The refusal tests compare contents before and after, because a refused run must
// change nothing, and the last test checks that a scratch volume gets a name and texture of its
// own.
class KernelFramework : public filtertest::FilterFixture {};

// Counts the groups a launch runs and the largest group id on each axis.
TEST_F(KernelFramework, DispatchComputeRaisesZeroCountsToOne) {
    // Each group has 4 invocations, so only the one with local index 0 adds to the count;
    // otherwise 5 groups would count as 20. The #version directive needs its newline, as the other
    // literals join into a single line.
    const auto program = MakeComputeShader(
        "#version 430\n"
        "layout (local_size_x = 2, local_size_y = 2, local_size_z = 1) in;"
        "layout (std430, binding = 0) buffer Counts { uint groups; uint maxX; uint maxY; uint maxZ; };"
        "void main() {"
        " if (gl_LocalInvocationIndex == 0u) {"
        "  atomicAdd(groups, 1u);"
        "  atomicMax(maxX, gl_WorkGroupID.x); atomicMax(maxY, gl_WorkGroupID.y); atomicMax(maxZ, gl_WorkGroupID.z);"
        " }"
        "}",
        "");
    ASSERT_TRUE(program->IsLinked());
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    // The shader adds to and takes maxima over what the buffer holds, so it has to start from
    // zeros.
    const GLuint zeros[4] = {0, 0, 0, 0};
    glNamedBufferData(buffer, sizeof(zeros), zeros, GL_DYNAMIC_READ);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, buffer);
    glUseProgram(program->GetProgram());
    // In OpenGL a group count of 0 on one axis means that nothing runs at all. Raised to one, the
    // launch is 1 x 5 x 1: 5 groups, with largest ids 0, 4 and 0.
    DispatchCompute(0, 5, 0);
    glUseProgram(0);
    // Shader writes to a storage buffer are not ordered before a later read by the CPU; without
    // the barrier the counts could be stale.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    GLuint counts[4] = {};
    glGetNamedBufferSubData(buffer, 0, sizeof(counts), counts);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, 0);
    glDeleteBuffers(1, &buffer);
    EXPECT_EQ(counts[0], 5u);
    EXPECT_EQ(counts[1], 0u);
    EXPECT_EQ(counts[2], 4u);
    EXPECT_EQ(counts[3], 0u);
}

struct Extent {
    glm::ivec3 size;
};
void PrintTo(const Extent& e, std::ostream* out) { *out << e.size.x << "x" << e.size.y << "x" << e.size.z; }

class KernelCoverage : public filtertest::FilterFixture, public ::testing::WithParamInterface<Extent> {};

// A counter image of unsigned ints, every texel 0.
GLuint CounterTexture(glm::ivec3 d) {
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_3D, 1, &texture);
    glTextureStorage3D(texture, 1, GL_R32UI, d.x, d.y, d.z);
    const GLuint zero = 0;
    // Texture storage starts with undefined contents, so the counters must be cleared before the
    // first atomic add. The caller owns the texture and deletes it.
    glClearTexImage(texture, 0, GL_RED_INTEGER, GL_UNSIGNED_INT, &zero);
    return texture;
}

TEST_P(KernelCoverage, EveryVoxelIsVisitedExactlyOnce) {
    const glm::ivec3 d = GetParam().size;
    // Groups may reach past the volume's far faces. Atomic operations outside an image have no
    // effect, so only visits to real voxels are counted.
    const auto program = MakeComputeShader(
        (std::string("#version 430\n") + KernelLocalSizeLayout +
         "layout (r32ui, binding = 0) uniform uimage3D Counter;"
         "void main() { imageAtomicAdd(Counter, ivec3(gl_GlobalInvocationID), 1u); }")
            .c_str(),
        "");
    ASSERT_TRUE(program->IsLinked());
    const GLuint counter = CounterTexture(d);
    ASSERT_TRUE(RunKernel(program.get(), {{"Counter", counter, GL_R32UI, GL_READ_WRITE}}, {}, d));
    // Filled with 99 so that a readback that writes nothing shows up as wrong voxels. No barrier
    // is issued here: the read relies on RunKernel to have made the image writes visible.
    std::vector<GLuint> counts(std::size_t(d.x) * std::size_t(d.y) * std::size_t(d.z), 99);
    glGetTextureImage(counter, 0, GL_RED_INTEGER, GL_UNSIGNED_INT, GLsizei(counts.size() * sizeof(GLuint)),
                      counts.data());
    glDeleteTextures(1, &counter);
    std::size_t wrong = 0;
    for (GLuint count : counts) wrong += count != 1u ? 1 : 0;
    EXPECT_EQ(wrong, 0u);
}

TEST_P(KernelCoverage, CopyKernelWritesEveryVoxelOfTheSource) {
    const glm::ivec3 d = GetParam().size;
    // With x and y below 100 every voxel gets a value of its own, so a copy from the wrong place
    // is noticed. The largest, 99999.5, is still exact in a float.
    const auto source = kerneltest::ScalarVolume("Source", d, [](int x, int y, int z) {
        return float(x) + 100.0f * float(y) + 10000.0f * float(z) + 0.5f;
    });
    const auto scratch = MakeScratchVolume(source, ScratchNames::Working1, GL_R32F);
    ASSERT_NE(scratch, nullptr);
    // Stale values that a missed voxel would keep.
    const float stale = -7.0f;
    // Source values are at least 0.5, so -7 cannot be mistaken for a copied one.
    glClearTexImage(scratch->GetTextureId(), 0, GL_RED, GL_FLOAT, &stale);
    ASSERT_TRUE(CopyVolumeOnGpu(source, scratch));
    const std::vector<float> copied = kerneltest::ReadVolume(scratch, 1);
    EXPECT_EQ(copied, std::vector<float>(source->voxels.begin(), source->voxels.end()));
}

// For groups of 8 x 8 x 4, the first size leaves a remainder on all axes, the second is smaller
// than one group, and the third has a single column left over. Group counts rounded down would
// miss voxels in all three.
INSTANTIATE_TEST_SUITE_P(Sizes, KernelCoverage,
                         ::testing::Values(Extent{{100, 100, 10}}, Extent{{5, 5, 3}}, Extent{{17, 16, 15}}),
                         [](const ::testing::TestParamInfo<Extent>& info) {
                             const glm::ivec3 s = info.param.size;
                             return std::to_string(s.x) + "x" + std::to_string(s.y) + "x" + std::to_string(s.z);
                         });

TEST_F(KernelFramework, CopyKernelReadsAHalfFloatSource) {
    const glm::ivec3 d{9, 6, 5};
    // The values are multiples of 1/8 below 2, which half floats hold exactly, so the copy can be
    // compared for equality.
    const auto source = kerneltest::ScalarVolume(
        "Half", d, [](int x, int y, int z) { return float((x + 2 * y + 3 * z) % 16) / 8.0f; }, GL_R16F);
    // Makes sure that the texture really is half float; otherwise the test would only repeat the
    // single-float copy.
    ASSERT_EQ(DataFormatOf(source->GetTextureId()), GLenum(GL_R16F));
    const auto scratch = MakeScratchVolume(source, ScratchNames::Working1, GL_R32F);
    ASSERT_NE(scratch, nullptr);
    ASSERT_TRUE(CopyVolumeOnGpu(source, scratch));
    EXPECT_EQ(kerneltest::ReadVolume(scratch, 1), std::vector<float>(source->voxels.begin(), source->voxels.end()));
}

TEST_F(KernelFramework, UnlinkedProgramIsRefusedAndLoggedOnceAtItsBuild) {
    const glm::ivec3 d{4, 4, 4};
    const auto input = kerneltest::ScalarVolume("Input", d, [](int, int, int) { return 0.5f; });
    const auto output = kerneltest::EmptyLike(input, "Output", GL_R32F);
    // The capture must exist before the program is built, since the error is logged at the build.
    RawLogCapture capture;
    KernelVariants broken("Broken Kernel", GL_R32F, [](const char* qualifier) {
        return String("#version 430\nlayout (") + qualifier + ") uniform image3D X; void main() { int a = }";
    });
    // A failed build still returns a program object, not null, so callers have to ask IsLinked.
    const glComputeShader* program = broken.For(GL_R32F, 1);
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsLinked());
    const std::vector<std::string> atBuild = capture.Messages();
    ASSERT_FALSE(atBuild.empty());
    EXPECT_EQ(atBuild[0], "Shader Error: " + std::string(program->GetLastError()) + "\n");
    const float marker = 0.25f;
    glClearTexImage(output->GetTextureId(), 0, GL_RED, GL_FLOAT, &marker);
    const std::vector<KernelImage> images = {{"X", input->GetTextureId(), GL_R32F, GL_READ_ONLY},
                                             {"Y", output->GetTextureId(), GL_R32F, GL_WRITE_ONLY}};
    EXPECT_FALSE(RunKernel(program, images, {}, d));
    EXPECT_FALSE(RunKernel(program, images, {}, d));
    // Two refused runs add no line to the log; a kernel run over and over would otherwise repeat
    // the same error.
    EXPECT_EQ(capture.Messages(), atBuild);
    EXPECT_EQ(kerneltest::ReadVolume(output, 1), std::vector<float>(64, 0.25f));
}

TEST_F(KernelFramework, MissingVolumeIsRefusedAndTheInputStaysUntouched) {
    const glm::ivec3 d{6, 5, 4};
    const auto input = kerneltest::ScalarVolume("Input", d, [](int x, int, int) { return float(x) / 8.0f; });
    const std::vector<float> before = kerneltest::ReadVolume(input, 1);
    EXPECT_FALSE(CopyVolumeOnGpu(input, nullptr));
    // Here the input stands as the destination, so the comparison below also shows that a refused
    // copy does not clear its target.
    EXPECT_FALSE(CopyVolumeOnGpu(nullptr, input));
    EXPECT_EQ(kerneltest::ReadVolume(input, 1), before);
}

TEST_F(KernelFramework, ScratchNamesNeverEqualALiveVolumes) {
    const glm::ivec3 d{4, 4, 4};
    const auto input = MakeVoxels("CT", d, std::vector<float>(64, 0.5f));
    Scans()->AddVolume(input);
    // Takes the name that the scratch volume of "CT" would get, which forces the suffix "(2)".
    Scans()->AddVolume(MakeVoxels("CT Working 1", d, std::vector<float>(64, 0.25f)));
    const auto scratch = MakeScratchVolume(input, ScratchNames::Working1, GL_R32F);
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(scratch->name, "CT Working 1 (2)");
    const auto other = Result("CT Working 1");
    ASSERT_NE(other, nullptr);
    // The textures must differ too, or writing to the scratch volume would overwrite the live one.
    EXPECT_NE(scratch->GetTextureId(), other->GetTextureId());
}

}  // namespace
