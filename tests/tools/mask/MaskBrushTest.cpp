// The four mask programs on the graphics card against values worked out
// here: the sphere's weights inside, at and beyond the radius, the cube's
// strict edges and its corners beyond the sphere, clamping, volumes whose
// sizes are or are not multiples of the local size, a volume moved and
// stretched in the scene, and the brush-box launch against the whole-volume
// launch.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "gl/shaders/glComputeShader.h"
#include "support/GLTestWindow.h"
#include "tools/mask/MaskBrush.h"
#include "volume/data/BasicVolumeTexture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using mask::Mode;
using mask::Shape;

// An r8 3D texture of its own, deleted with the object.
class MaskTexture {
public:
    // The alignment is set to 1 because rows are tightly packed bytes. With OpenGL's default of 4,
    // a row of 17 voxels would be read as 20 bytes and later rows would shift.
    MaskTexture(const glm::ivec3& size, const Bytes& bytes) : size_(size) {
        glCreateTextures(GL_TEXTURE_3D, 1, &id_);
        glTextureStorage3D(id_, 1, GL_R8, size.x, size.y, size.z);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTextureSubImage3D(id_, 0, 0, 0, 0, size.x, size.y, size.z, GL_RED, GL_UNSIGNED_BYTE, bytes.data());
    }
    ~MaskTexture() { glDeleteTextures(1, &id_); }
    // The destructor deletes the texture name, so a copy would delete the same texture a second
    // time.
    MaskTexture(const MaskTexture&) = delete;
    MaskTexture& operator=(const MaskTexture&) = delete;

    GLuint Id() const { return id_; }
    Bytes Read() const {
        // The filler is neither 0 nor 255, so a read that wrote nothing cannot pass for a fully
        // hidden or fully shown mask.
        Bytes bytes(std::size_t(size_.x) * size_.y * size_.z, 0xAB);
        // Waits until the commands issued so far are complete. The pack alignment then keeps rows
        // tight on the way back, as in the upload.
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTextureImage(id_, 0, GL_RED, GL_UNSIGNED_BYTE, GLsizei(bytes.size()), bytes.data());
        return bytes;
    }

private:
    glm::ivec3 size_;
    GLuint id_ = 0;
};

std::size_t Count(const glm::ivec3& d) { return std::size_t(d.x) * d.y * d.z; }
// x runs fastest, then y, then z, the order in which OpenGL takes and returns the bytes. In a 24 x
// 20 x 18 volume voxel (8, 8, 7) is at (7 * 20 + 8) * 24 + 8 = 3560.
std::size_t Index(const glm::ivec3& d, int x, int y, int z) { return (std::size_t(z) * d.y + y) * d.x + x; }

Bytes Filled(const glm::ivec3& d, std::uint8_t value) { return Bytes(Count(d), value); }

// Varied start values let a test notice a voxel that was wrongly touched or skipped. The seed is
// fixed, so each call with the same size gives the same bytes and a failure can be repeated.
Bytes Scattered(const glm::ivec3& d) {
    Bytes bytes(Count(d));
    std::uint32_t state = 99;
    for (std::uint8_t& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // Takes the top byte, because the low bits of a generator that wraps at 2^32 repeat after
        // short periods.
        byte = std::uint8_t(state >> 24);
    }
    return bytes;
}

// The programs are static and built once per suite, not once per test. MovedVolume inherits the
// suite functions, so it builds and releases its own set.
class MaskBrush : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Comes first because building programs needs a current OpenGL context.
        testsupport::TestWindow();
        for (const Shape shape : {Shape::Sphere, Shape::Cube})
            for (const Mode mode : {Mode::Add, Mode::Subtract}) {
                // Subtracting with the cube has a maker of its own; the other three combinations
                // come from the general one. The table is indexed by the enums' values, so these
                // must stay 0 and 1.
                programs[int(shape)][int(mode)] = shape == Shape::Cube && mode == Mode::Subtract
                                                      ? mask::MakeMaskerSubtractCubeProgram()
                                                      : mask::MakeMaskerProgram(shape, mode);
                // A failure leaves this function at once, so the programs after it in the loop are
                // not built.
                ASSERT_TRUE(programs[int(shape)][int(mode)]->IsLinked()) << mask::ProgramLabel(shape, mode);
            }
    }
    static void TearDownTestSuite() {
        // The pointers are static and would otherwise live until the process ends, so they are
        // released here, while the suite is still being closed.
        for (auto& row : programs)
            for (auto& program : row) program.reset();
    }

    // Uploads the start bytes to a new texture, launches one program over the chosen box and reads
    // all of it back. Nothing carries over between calls, so two results can be compared directly.
    static Bytes Run(const glm::ivec3& d, const Bytes& start, Shape shape, Mode mode, const mask::Sample& sample,
                     bool wholeVolume = true) {
        MaskTexture texture(d, start);
        // The brush box covers what the sample can reach, the whole volume covers all voxels; the
        // mask left behind should not depend on the choice.
        const mask::VoxelBox box = wholeVolume ? mask::WholeVolume(d) : mask::BrushBox(sample, d);
        mask::Launch(*programs[int(shape)][int(mode)], texture.Id(), sample, box);
        return texture.Read();
    }

    static std::shared_ptr<glComputeShader> programs[2][2];
};

std::shared_ptr<glComputeShader> MaskBrush::programs[2][2];

// The value a voxel should end with, worked out here from its scene
// position: the sphere's weight 8·(r − d)/r inside the radius, the cube's 1
// with every |Δ| below it; the mode adds or takes it away, clamped to 0..1.
double Expected(Shape shape, Mode mode, double radius, const glm::dvec3& scene, const glm::dvec3& centre,
                double old) {
    const glm::dvec3 delta = scene - centre;
    double weight = 0.0;
    if (shape == Shape::Sphere) {
        const double d = glm::length(delta);
        // The weight is not limited here: at the centre it is 8. For radius 8 it is 1 at distance
        // 7 and 0.5 at distance 7.5, so only the outer eighth gives a partial change after the
        // clamp below.
        weight = d < radius ? 8.0 * (radius - d) / radius : 0.0;
    } else {
        // The comparisons are strict, so a voxel at exactly the radius on one axis is left out.
        weight = std::abs(delta.x) < radius && std::abs(delta.y) < radius && std::abs(delta.z) < radius ? 1.0 : 0.0;
    }
    return std::clamp(old + (mode == Mode::Add ? weight : -weight), 0.0, 1.0);
}

// Every voxel against the expectation: exact where it is 0 or 1, else the
// nearer of the two r8 levels around it (0.5 may be stored as 127 or 128).
void ExpectMask(const Bytes& got, const glm::ivec3& d, const Bytes& start,
                const std::function<glm::dvec3(int, int, int)>& sceneOf, Shape shape, Mode mode, double radius,
                const glm::dvec3& centre) {
    int wrong = 0;
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x) {
                const std::size_t i = Index(d, x, y, z);
                const double value = Expected(shape, mode, radius, sceneOf(x, y, z), centre, start[i] / 255.0);
                const double level = value * 255.0;
                // For a value of 0.5 the level is 127.5, and both 127 and 128 lie within 0.5 of
                // it. The extra 0.001 leaves room for the card's single-precision arithmetic.
                const bool ok = (value == 0.0 || value == 1.0) ? got[i] == std::uint8_t(level)
                                                               : std::abs(got[i] - level) <= 0.5 + 1e-3;
                // The count rises for each wrong voxel, but only the first five are printed. The
                // check after the loops then reports the total.
                if (!ok && ++wrong <= 5)
                    ADD_FAILURE() << "voxel (" << x << ", " << y << ", " << z << "): " << int(got[i]) << " against "
                                  << level;
            }
    EXPECT_EQ(wrong, 0);
}

// For a sample without a transform of its own: voxel (x, y, z) sits at scene point (x, y, z), with
// no half-voxel offset.
glm::dvec3 Unmoved(int x, int y, int z) { return {x, y, z}; }

// Leaves voxelToScene at its default, which the tests pair with Unmoved.
mask::Sample SampleAt(const glm::dvec3& centre, float radius) {
    mask::Sample sample;
    sample.radius = radius;
    sample.centre = centre;
    return sample;
}

TEST_F(MaskBrush, ASubtractingSphereHidesWithinSevenEighthsHalfHidesTheOuterEighthAndKeepsTheRest) {
    const glm::ivec3 d(41, 41, 41);
    // The half in z puts the voxels of this column at distances 0.5, 1.5 and so on, so one falls
    // in the middle of the outer eighth on either side: z = 13 and z = 28, both at 7.5.
    const glm::dvec3 centre(20.0, 20.0, 20.5);
    const Bytes start = Filled(d, 255);
    const Bytes got = Run(d, start, Shape::Sphere, Mode::Subtract, SampleAt(centre, 8.0f));
    // Along z through the centre, at distances 0.5, 1.5, ... from it.
    for (int z = 0; z < d.z; ++z) {
        const double distance = std::abs(z - 20.5);
        const std::uint8_t byte = got[Index(d, 20, 20, z)];
        SCOPED_TRACE(testing::Message() << "z " << z << " at " << distance);
        if (distance <= 7.0)
            EXPECT_EQ(byte, 0);
        else if (distance == 7.5)
            EXPECT_TRUE(byte == 127 || byte == 128) << int(byte);
        else
            EXPECT_EQ(byte, 255);
    }
    ExpectMask(got, d, start, Unmoved, Shape::Sphere, Mode::Subtract, 8.0, centre);
}

TEST_F(MaskBrush, AnAddingSphereOnAHiddenMaskMirrorsTheSubtractingOne) {
    const glm::ivec3 d(41, 41, 41);
    const glm::dvec3 centre(20.0, 20.0, 20.5);
    const Bytes start = Filled(d, 0);
    const Bytes added = Run(d, start, Shape::Sphere, Mode::Add, SampleAt(centre, 8.0f));
    const Bytes subtracted = Run(d, Filled(d, 255), Shape::Sphere, Mode::Subtract, SampleAt(centre, 8.0f));
    for (std::size_t i = 0; i < added.size(); ++i)
        if (std::abs(int(added[i]) + int(subtracted[i]) - 255) > 1)
            FAIL() << "voxel " << i << ": added " << int(added[i]) << ", subtracted " << int(subtracted[i]);
    // Half a unit from the centre the weight is 8 * 7.5 / 8 = 7.5, which the clamp turns into a
    // full 255.
    EXPECT_EQ(added[Index(d, 20, 20, 20)], 255);
    ExpectMask(added, d, start, Unmoved, Shape::Sphere, Mode::Add, 8.0, centre);
}

TEST_F(MaskBrush, ACubeChangesExactlyTheVoxelsWithEveryDifferenceBelowTheRadiusCornersIncluded) {
    const glm::ivec3 d(24, 20, 18);
    struct Case {
        glm::dvec3 centre;
        float radius;
    };
    // The second case has an off-grid centre: x from 4 to 11 changes, while 3 and 12 are exactly
    // 4.5 away and stay. The third is centred on a corner voxel, so most of the cube lies outside
    // the volume.
    for (const Case& c : {Case{{10.0, 10.0, 9.0}, 3.0f}, Case{{7.5, 11.25, 4.0}, 4.5f}, Case{{0.0, 19.0, 17.0}, 2.0f}}) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius);
        for (const Mode mode : {Mode::Subtract, Mode::Add}) {
            // Starts from the opposite of what the mode produces, so that each voxel the cube
            // reaches shows a change.
            const Bytes start = Filled(d, mode == Mode::Subtract ? 255 : 0);
            const Bytes got = Run(d, start, Shape::Cube, mode, SampleAt(c.centre, c.radius));
            ExpectMask(got, d, start, Unmoved, Shape::Cube, mode, c.radius, c.centre);
        }
    }
    // The first case by hand: a corner voxel, outside the sphere of the same
    // radius, changes; a voxel at exactly the radius on one axis does not.
    const Bytes got = Run(d, Filled(d, 255), Shape::Cube, Mode::Subtract, SampleAt({10.0, 10.0, 9.0}, 3.0f));
    // Differs from the centre by 2 on each axis, below the radius of 3, though its distance is
    // about 3.46.
    EXPECT_EQ(got[Index(d, 8, 8, 7)], 0);
    EXPECT_EQ(got[Index(d, 12, 12, 11)], 0);
    EXPECT_EQ(got[Index(d, 13, 10, 9)], 255);
    EXPECT_EQ(got[Index(d, 10, 7, 9)], 255);
}

TEST_F(MaskBrush, ValuesStayWithinZeroAndOne) {
    const glm::ivec3 d(16, 16, 16);
    const glm::dvec3 centre(8.0, 8.0, 8.0);
    for (const Shape shape : {Shape::Sphere, Shape::Cube}) {
        SCOPED_TRACE(mask::ProgramLabel(shape, Mode::Add));
        // The mask is already at the limit the mode moves towards, so nothing may change, neither
        // inside the brush nor outside it.
        EXPECT_EQ(Run(d, Filled(d, 255), shape, Mode::Add, SampleAt(centre, 6.0f)), Filled(d, 255));
        EXPECT_EQ(Run(d, Filled(d, 0), shape, Mode::Subtract, SampleAt(centre, 6.0f)), Filled(d, 0));
    }
    // A half-shown voxel in the sphere's middle goes all the way, not past.
    Bytes start = Filled(d, 128);
    const Bytes got = Run(d, start, Shape::Sphere, Mode::Add, SampleAt(centre, 6.0f));
    // 128 / 255 is about 0.502, and the weight at the centre is 8, so the sum is far above 1
    // before the clamp.
    EXPECT_EQ(got[Index(d, 8, 8, 8)], 255);
    ExpectMask(got, d, start, Unmoved, Shape::Sphere, Mode::Add, 6.0, centre);
}

TEST_F(MaskBrush, VolumesOfWholeAndPartGroupsAreCoveredToTheirLastVoxel) {
    struct Case {
        glm::ivec3 size;
        glm::ivec3 groups;
    };
    for (const Case& c : {Case{{16, 16, 16}, {5, 5, 5}}, Case{{17, 13, 5}, {5, 4, 2}}}) {
        SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.y << " x " << c.size.z);
        // The expected group counts equal size / 4 + 1 in whole numbers: 16 gives 5, 17 gives 5,
        // 13 gives 4 and 5 gives 2. The launch may therefore reach past the last voxel but must
        // not stop short of it.
        EXPECT_EQ(mask::WholeVolume(c.size).count, c.groups * mask::LocalSize);
        const Bytes start = Scattered(c.size);
        // A brush over the far corner, and one larger than the volume.
        for (const auto& [centre, radius] : {std::pair{glm::dvec3(c.size) - 1.5, 5.0f}, {glm::dvec3(c.size) / 2.0, 40.0f}})
            for (const Shape shape : {Shape::Sphere, Shape::Cube})
                for (const Mode mode : {Mode::Add, Mode::Subtract}) {
                    // For size 16 the corner brush is centred at 14.5 on each axis, so the last
                    // voxel is well inside it. The large one saturates the whole volume, so a
                    // voxel that was missed keeps its scattered value and shows up.
                    const Bytes got = Run(c.size, start, shape, mode, SampleAt(centre, radius));
                    ExpectMask(got, c.size, start, Unmoved, shape, mode, radius, centre);
                }
    }
}

// A volume of 20 x 12 x 10 voxels of 1 unit, moved by (10, 0, 0) and
// stretched 2x in x about its centre h: voxel p sits at h + t + S·(p − h).
class MovedVolume : public MaskBrush {
protected:
    void SetUp() override {
        volume = std::make_shared<BasicVolumeTexture>("");
        volume->dimensions = size;
        volume->spacing = glm::dvec3(1.0);
        volume->SetPhysicalSize(glm::dvec3(size));
        // The origin is passed as the point the stretch is taken about, which SceneOf mirrors with
        // h. RebuildTransform follows, once size, spacing and local transform are all set.
        volume->SetLocalTransform(glm::dmat4(1.0), {10.0, 0.0, 0.0, 1.0}, {2.0, 1.0, 1.0, 1.0},
                                  volume->GetOrigin());
        volume->RebuildTransform();
    }
    // With these numbers the formula comes to (2x, y, z): voxel (6, 7, 8) has x = 10 + 10 + 2 * (6
    // - 10) = 12 and so sits at (12, 7, 8).
    static glm::dvec3 SceneOf(int x, int y, int z) {
        const glm::dvec3 h = glm::dvec3(size) / 2.0;
        return h + glm::dvec3(10.0, 0.0, 0.0) + glm::dvec3(2.0, 1.0, 1.0) * (glm::dvec3(x, y, z) - h);
    }
    // The centre and radius are in scene units; the matrix taken from the volume tells the program
    // where each voxel lies there.
    mask::Sample MovedSample(const glm::dvec3& centre, float radius) const {
        mask::Sample sample = SampleAt(centre, radius);
        sample.voxelToScene = mask::VoxelToScene(*volume, nullptr);
        return sample;
    }

    static constexpr glm::ivec3 size{20, 12, 10};
    std::shared_ptr<BasicVolumeTexture> volume;
};

TEST_F(MovedVolume, ABrushAtAScenePointChangesTheVoxelThatSitsThere) {
    for (const glm::ivec3 voxel : {glm::ivec3(6, 7, 8), glm::ivec3(0, 0, 0), glm::ivec3(19, 11, 3)}) {
        SCOPED_TRACE(testing::Message() << voxel.x << ", " << voxel.y << ", " << voxel.z);
        const glm::dvec3 p = SceneOf(voxel.x, voxel.y, voxel.z);
        // Smaller than the nearest neighbour's distance (1 unit in y and z).
        const Bytes got = Run(size, Filled(size, 255), Shape::Cube, Mode::Subtract, MovedSample(p, 0.6f));
        for (std::size_t i = 0; i < got.size(); ++i) {
            const bool isVoxel = i == Index(size, voxel.x, voxel.y, voxel.z);
            ASSERT_EQ(got[i], isVoxel ? 0 : 255) << "index " << i;
        }
    }
}

TEST_F(MovedVolume, SpheresAndCubesFollowTheVoxelsScenePositions) {
    const Bytes start = Scattered(size);
    for (const Shape shape : {Shape::Sphere, Shape::Cube})
        for (const Mode mode : {Mode::Add, Mode::Subtract}) {
            SCOPED_TRACE(mask::ProgramLabel(shape, mode));
            // In voxels the brush is squeezed along x: the cube takes in x from 7 to 10, as 2x
            // must lie between 12 and 22, but y from 2 to 11.
            const glm::dvec3 centre(17.0, 6.5, 4.0);
            const Bytes got = Run(size, start, shape, mode, MovedSample(centre, 5.0f));
            ExpectMask(got, size, start, SceneOf, shape, mode, 5.0, centre);
        }
}

TEST_F(MovedVolume, TheBrushBoxLaunchLeavesTheMaskTheWholeLaunchLeaves) {
    const Bytes start = Scattered(size);
    struct Case {
        glm::dvec3 centre;
        float radius;
    };
    for (const Case& c : {Case{{17.0, 6.5, 4.0}, 5.0f}, Case{{0.0, 0.0, 0.0}, 3.0f}, Case{{48.0, 11.5, 9.5}, 2.5f},
                          Case{{200.0, 6.0, 5.0}, 4.0f}, Case{{20.0, 6.0, 5.0}, 100.0f}})
        for (const Shape shape : {Shape::Sphere, Shape::Cube})
            for (const Mode mode : {Mode::Add, Mode::Subtract}) {
                SCOPED_TRACE(testing::Message() << mask::ProgramLabel(shape, mode) << " at " << c.centre.x
                                                << " radius " << c.radius);
                const mask::Sample moved = MovedSample(c.centre, c.radius);
                // Only the launch box differs between the two runs, so a box that is too small
                // leaves voxels unchanged and the masks differ. The cases put the brush inside, on
                // a corner, beyond the end in x, far away and around everything.
                EXPECT_EQ(Run(size, start, shape, mode, moved, false), Run(size, start, shape, mode, moved, true));
                // The same centres without the transform, so the box is also tested where voxel
                // and scene coordinates agree.
                const mask::Sample plain = SampleAt(c.centre, c.radius);
                EXPECT_EQ(Run(size, start, shape, mode, plain, false), Run(size, start, shape, mode, plain, true));
            }
    // A brush far outside launches nothing.
    EXPECT_TRUE(mask::BrushBox(MovedSample({200.0, 6.0, 5.0}, 4.0f), size).Empty());
    // The counterpart inside the volume, so that a box that came out empty for any brush would not
    // pass.
    EXPECT_FALSE(mask::BrushBox(MovedSample({17.0, 6.5, 4.0}, 5.0f), size).Empty());
}

}  // namespace
