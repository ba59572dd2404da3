// The smudge step runs only over the boxes of voxels it can change: every
// voxel left out is one the step adds nothing to, the boxes do not overlap,
// and the grid after a step over the boxes is bit for bit the grid after the
// same step over every voxel, from a random field of half floats.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <glm/gtc/packing.hpp>
#include <glm/vector_relational.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gl/compute/ComputeProgram.h"
#include "gl/compute/DispatchCompute.h"
#include "gl/shaders/glComputeShader.h"
#include "support/GLTestWindow.h"
#include "tools/deform/DeformField.h"
#include "tools/smudge/SmudgeKernels.h"

namespace {

// No size a multiple of the group size.
const glm::ivec3 Size{45, 38, 27};

// One step and the bound on how much of the grid its boxes may cover; both tests that loop over
// the cases read it. A bound of 0.0 also marks a step that should change nothing, and 1.0 leaves
// the coverage unbounded.
struct Case {
    std::string name;
    smudge::Step step;
    // At most this share of the grid lies in the boxes.
    double mostCovered;
};

// The volume size is set from Size here, so a step from this helper always agrees with the grid
// the tests allocate.
smudge::Step MakeStep(float amplitude, float wavelength, glm::vec3 position, glm::vec3 vector) {
    smudge::Step step;
    step.amplitude = amplitude;
    step.wavelength = wavelength;
    step.volumeSize = glm::vec3(Size);
    step.currentPosition = position;
    step.currentVector = vector;
    return step;
}

const std::vector<Case>& Cases() {
    // Built on the first call and shared afterwards, so the CPU test of the boxes and the GPU test
    // of the grid run the same steps.
    static const std::vector<Case> cases{
        {"oblique drag, longest wavelength", MakeStep(0.5f, 0.5f, glm::vec3(Size) * 0.4f, {3, 1, 0}), 0.75},
        {"short wavelength", MakeStep(0.5f, 0.001f, {22, 19, 13}, {-2, 1.5f, 0.5f}), 0.05},
        {"between voxels", MakeStep(0.3f, 0.003f, {10.5f, 7.25f, 3.75f}, {0.5f, -4, 0.25f}), 0.25},
        {"along one axis", MakeStep(0.5f, 0.05f, {20, 20, 14}, {0, 0, -2}), 0.65},
        {"from outside towards the grid", MakeStep(0.5f, 0.5f, {-3, -2, -1}, {1, 1, 1}), 1.0},
        {"from outside away from the grid", MakeStep(0.5f, 0.5f, {-3, -2, -1}, {-1, 0, -1}), 0.0},
        {"no drag", MakeStep(0.5f, 0.5f, {20, 20, 14}, {0, 0, 0}), 0.0},
    };
    return cases;
}

// x runs fastest, then y, then z: {1, 2, 3} gives (3 · 38 + 2) · 45 + 1 = 5221. The cast comes
// first so that the products are formed in std::size_t.
std::size_t Index(const glm::ivec3& p) { return (std::size_t(p.z) * Size.y + p.y) * Size.x + p.x; }

bool Inside(const smudge::Box& box, const glm::ivec3& p) {
    return glm::all(glm::greaterThanEqual(p, box.begin)) && glm::all(glm::lessThan(p, box.end));
}

TEST(SmudgeBoxes, HoldEveryVoxelAStepChangesOnceAndLeaveOutTheRest) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<smudge::Box> boxes = smudge::ChangedBoxes(Size, c.step);
        // One counter per voxel: 0 means no box holds it, and more than 1 means boxes overlap
        // there.
        std::vector<int> coverings(std::size_t(Size.x) * Size.y * Size.z, 0);
        for (const smudge::Box& box : boxes) {
            // These checks are fatal because the loops below index coverings without a bounds
            // check; a box reaching past the grid would write outside the vector.
            ASSERT_TRUE(glm::all(glm::greaterThanEqual(box.begin, glm::ivec3(0))));
            ASSERT_TRUE(glm::all(glm::lessThanEqual(box.end, Size)));
            ASSERT_TRUE(glm::all(glm::lessThan(box.begin, box.end))) << "an empty box";
            for (int z = box.begin.z; z < box.end.z; ++z)
                for (int y = box.begin.y; y < box.end.y; ++y)
                    for (int x = box.begin.x; x < box.end.x; ++x) ++coverings[Index({x, y, z})];
        }
        std::size_t covered = 0, changedOutside = 0, twice = 0;
        for (int z = 0; z < Size.z; ++z)
            for (int y = 0; y < Size.y; ++y)
                for (int x = 0; x < Size.x; ++x) {
                    const int n = coverings[Index({x, y, z})];
                    covered += n > 0;
                    twice += n > 1;
                    // StepAt on the CPU decides what counts as a change. The comparison is exact,
                    // so even a tiny step outside the boxes fails, while a negative zero passes as
                    // nothing.
                    if (n == 0 && smudge::StepAt({x, y, z}, c.step) != glm::vec4(0.0f)) ++changedOutside;
                }
        EXPECT_EQ(changedOutside, 0u);
        EXPECT_EQ(twice, 0u);
        // The grid has 45 · 38 · 27 = 46170 voxels, so a share of 0.05 allows at most 2308 of
        // them. Without this bound, one box over the whole grid would pass the other checks.
        EXPECT_LE(double(covered), c.mostCovered * double(coverings.size()));
    }
}

TEST(SmudgeBoxes, NothingFiniteGivesTheWholeGrid) {
    smudge::Step step = MakeStep(0.5f, 0.001f, {22, 19, 13}, {1, 0, 0});
    // One NaN component is enough: no voxel can then be ruled out, so a single box over the whole
    // grid is expected.
    step.currentVector.y = std::numeric_limits<float>::quiet_NaN();
    const std::vector<smudge::Box> boxes = smudge::ChangedBoxes(Size, step);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].begin, glm::ivec3(0));
    EXPECT_EQ(boxes[0].end, Size);
}

using Halves = std::vector<std::uint16_t>;

// Finite values of every sign and size, with both zeros among them.
Halves RandomField() {
    // The fixed seed gives the same field on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::uniform_int_distribution<int> kind(0, 9);
    Halves field(std::size_t(Size.x) * Size.y * Size.z * 4);
    for (std::uint16_t& h : field) {
        const int k = kind(random);
        // Of ten equally likely kinds, one gives +0, one −0 and one a value below 1e-5 in size,
        // which a half float holds only as a subnormal or zero. The other seven spread over −1 to
        // 1.
        const float v = k == 0 ? 0.0f : k == 1 ? -0.0f : k == 2 ? value(random) * 1e-5f : value(random);
        h = glm::packHalf1x16(v);
    }
    return field;
}

class SmudgeStepOverBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because the shader and texture calls below need a current OpenGL context.
        testsupport::TestWindow();
        program = MakeComputeShader(smudge::SmudgeSource, "");
        ASSERT_TRUE(program->IsLinked());
        glCreateTextures(GL_TEXTURE_3D, 1, &texture);
        glTextureStorage3D(texture, 1, GL_RGBA16F, Size.x, Size.y, Size.z);
    }
    void TearDown() override { glDeleteTextures(1, &texture); }

    // Uploads the field, runs the step by run with the grid bound and the
    // program in use, and reads the grid back.
    template <class Run>
    Halves StepOn(const Halves& field, Run run) {
        // Each run starts by overwriting the whole texture, so the second run doesn't build on the
        // first one's result.
        glTextureSubImage3D(texture, 0, 0, 0, 0, Size.x, Size.y, Size.z, GL_RGBA, GL_HALF_FLOAT, field.data());
        // The layered flag (GL_TRUE) binds all z slices, not just one.
        glBindImageTexture(0, texture, 0, GL_TRUE, 0, GL_READ_WRITE, GL_RGBA16F);
        glUseProgram(program->GetProgram());
        run();
        // Without the barrier, the read-back below could miss the shader's image writes.
        glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_UPDATE_BARRIER_BIT);
        glUseProgram(0);
        Halves out(field.size(), 0x7e00);
        glGetTextureImage(texture, 0, GL_RGBA, GL_HALF_FLOAT, GLsizei(out.size() * sizeof(std::uint16_t)), out.data());
        return out;
    }

    std::shared_ptr<glComputeShader> program;
    // Stays 0 if SetUp stops early; TearDown still runs then, and glDeleteTextures ignores 0.
    GLuint texture = 0;
};

TEST_F(SmudgeStepOverBoxes, LeavesTheGridBitForBitAsAStepOverEveryVoxel) {
    const Halves field = RandomField();
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const GLuint id = program->GetProgram();
        const Halves everyVoxel = StepOn(field, [&] {
            smudge::SetStepUniforms(id, c.step);
            // glUniform3i writes to the program in use, so this relies on StepOn calling
            // glUseProgram before run.
            glUniform3i(glGetUniformLocation(id, "RegionBegin"), 0, 0, 0);
            glUniform3i(glGetUniformLocation(id, "RegionEnd"), Size.x, Size.y, Size.z);
            DispatchCompute(GroupsCovering(Size.x, deform::LocalSizeX), GroupsCovering(Size.y, deform::LocalSizeY),
                            GroupsCovering(Size.z, deform::LocalSizeZ));
        });
        const Halves overBoxes = StepOn(field, [&] { smudge::RunStep(id, Size, c.step); });
        std::size_t differing = 0, changed = 0;
        for (std::size_t i = 0; i < field.size(); ++i) {
            // Compares stored bits, not values, so +0 and −0 count as different here.
            differing += everyVoxel[i] != overBoxes[i];
            changed += everyVoxel[i] != field[i];
        }
        EXPECT_EQ(differing, 0u);
        if (c.mostCovered > 0.0) EXPECT_GT(changed, 0u) << "a step that changes nothing proves nothing";
    }
}

}  // namespace
