// The symmetry finder's view against the same march on the processor: a 32³
// ball seen from a table of directions into a 64 × 64 view, the rays that
// meet nothing holding (0, 0, 0, 1); the refusals of Render; the exact sum
// of a known texture.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "filters/support/KernelVolumes.h"
#include "gui/support/WidgetFixture.h"
#include "tools/symmetry/GLSLSymmetryFinder.h"
#include "tools/symmetry/SumTextureValues.h"
#include "tools/symmetry/SymmetryRayMarch.h"

namespace {

constexpr int Side = 32;
constexpr int ViewSide = 64;

// A ball of radius 9 whose values fall from 1 at the centre to 0.3 at the
// rim, in a shell of 0.1 (below the sample threshold) out to radius 11.
float BallValue(int x, int y, int z) {
    const float r = glm::length(glm::vec3(x, y, z) - glm::vec3(16.0f, 15.0f, 17.0f));
    if (r <= 9.0f) return 0.3f + 0.7f * (1.0f - r / 9.0f);
    return r <= 11.0f ? 0.1f : 0.0f;
}

struct View {
    glm::vec2 direction;
    glm::vec3 spacing;
};
void PrintTo(const View& v, std::ostream* out) {
    *out << "theta " << v.direction.x << " phi " << v.direction.y << " spacing " << v.spacing.x << ","
         << v.spacing.y << "," << v.spacing.z;
}

// Texture names are process-wide: one per test.
std::string UniqueName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

GLuint MakeView(int width, int height, GLenum format = GL_RGBA32F) {
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    if (width > 0) glTextureStorage2D(texture, 1, format, width, height);
    return texture;
}

std::vector<glm::vec4> ReadView(GLuint texture) {
    std::vector<glm::vec4> texels(std::size_t(ViewSide) * ViewSide, glm::vec4(-5.0f));
    glFinish();
    glGetTextureImage(texture, 0, GL_RGBA, GL_FLOAT, GLsizei(texels.size() * sizeof(glm::vec4)), texels.data());
    return texels;
}

class SymmetryFinderViews : public widgettest::WidgetFixture, public ::testing::WithParamInterface<View> {};

TEST_P(SymmetryFinderViews, MatchTheRayMarchAndHoldZerosWhereNothingIsHit) {
    const View view = GetParam();
    const glm::ivec3 d(Side);
    const auto volume = kerneltest::ScalarVolume(UniqueName().c_str(), d, BallValue);
    std::vector<float> voxels(std::size_t(Side) * Side * Side);
    for (int z = 0; z < Side; ++z)
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) voxels[kerneltest::IndexOf(d, x, y, z)] = BallValue(x, y, z);
    const GLuint output = MakeView(ViewSide, ViewSide);
    GLSLSymmetryFinder finder;
    ASSERT_TRUE(finder.Render(volume->GetTextureId(), output, view.direction, view.spacing));
    const std::vector<glm::vec4> got = ReadView(output);
    glDeleteTextures(1, &output);

    // Sine and cosine differ in their last bits between the card and here,
    // which may move a ray across a voxel boundary: a few rays may differ by
    // one step, no more.
    int hits = 0, misses = 0, differing = 0;
    for (int y = 0; y < ViewSide; ++y)
        for (int x = 0; x < ViewSide; ++x) {
            const glm::vec4 expected =
                symmetry::MarchPixel(voxels, d, view.spacing, view.direction, glm::ivec2(ViewSide), {x, y});
            const glm::vec4 texel = got[std::size_t(y) * ViewSide + x];
            ASSERT_FALSE(std::isnan(texel.x) || std::isnan(texel.y) || std::isnan(texel.z)) << x << ", " << y;
            ASSERT_EQ(texel.w, 1.0f);
            (expected == glm::vec4(0, 0, 0, 1) ? misses : hits) += 1;
            if (glm::length(texel - expected) > 1e-4f) ++differing;
        }
    EXPECT_GT(hits, 100) << "the ball is in view";
    EXPECT_GT(misses, 100) << "and so are rays past it";
    EXPECT_LE(differing, ViewSide * ViewSide / 200) << "of " << ViewSide * ViewSide;
    // Well inside the ball's shadow and well outside it the answer is sure.
    EXPECT_EQ(got[0], glm::vec4(0, 0, 0, 1)) << "a corner ray meets nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SymmetryFinderViews,
    ::testing::Values(View{{6.2831855f, 0.0f}, {1, 1, 1}}, View{{0.0f, 6.2831855f}, {1, 1, 1}},
                      View{{6.2831855f, 6.2831855f}, {1, 1, 1}}, View{{0.7853982f, 1.0471976f}, {1, 1, 1}},
                      View{{1.0f, 2.5f}, {1, 1, 1}}, View{{0.3f, 1.2f}, {0.8f, 1.0f, 1.25f}}),
    [](const ::testing::TestParamInfo<View>& info) { return "View" + std::to_string(info.index); });

class SymmetryFinderTest : public widgettest::WidgetFixture {};

TEST_F(SymmetryFinderTest, RenderRefusesTextureZeroAndEmptySizes) {
    const auto volume = kerneltest::ScalarVolume("Small ball", glm::ivec3(8), BallValue);
    const GLuint output = MakeView(ViewSide, ViewSide);
    const GLuint noStorage = MakeView(0, 0);
    const GLuint halfFloats = MakeView(ViewSide, ViewSide, GL_RGBA16F);
    GLSLSymmetryFinder finder;
    EXPECT_FALSE(finder.Render(0, output, {1, 1}, {1, 1, 1}));
    EXPECT_FALSE(finder.Render(volume->GetTextureId(), 0, {1, 1}, {1, 1, 1}));
    EXPECT_FALSE(finder.Render(volume->GetTextureId(), noStorage, {1, 1}, {1, 1, 1}));
    EXPECT_FALSE(finder.Render(noStorage, output, {1, 1}, {1, 1, 1}));
    EXPECT_FALSE(finder.Render(volume->GetTextureId(), halfFloats, {1, 1}, {1, 1, 1}));
    EXPECT_TRUE(finder.Render(volume->GetTextureId(), output, {1, 1}, {1, 1, 1}));
    for (GLuint texture : {output, noStorage, halfFloats}) glDeleteTextures(1, &texture);
}

TEST_F(SymmetryFinderTest, TheSumOfAKnownTextureIsExact) {
    // Four channels of 5 × 3 texels: 0.5, 1.5, 2.5, ... sum to 60 × 30.
    std::vector<float> texels(5 * 3 * 4);
    double expected = 0.0;
    for (std::size_t i = 0; i < texels.size(); ++i) expected += texels[i] = float(i) + 0.5f;
    const GLuint view = MakeView(5, 3);
    glTextureSubImage2D(view, 0, 0, 0, 5, 3, GL_RGBA, GL_FLOAT, texels.data());
    EXPECT_EQ(SumTextureValues(view), expected);
    EXPECT_EQ(expected, 1800.0);
    // One channel of a volume: every slice counts.
    const auto volume = kerneltest::ScalarVolume("Steps", {3, 4, 5}, [](int x, int y, int z) {
        return float(x + 10 * y + 100 * z) + 0.25f;
    });
    double volumeSum = 0.0;
    for (int z = 0; z < 5; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x) volumeSum += double(float(x + 10 * y + 100 * z) + 0.25f);
    EXPECT_EQ(SumTextureValues(volume->GetTextureId()), volumeSum);
    const GLuint noStorage = MakeView(0, 0);
    EXPECT_EQ(SumTextureValues(0), 0.0);
    EXPECT_EQ(SumTextureValues(noStorage), 0.0);
    for (GLuint texture : {view, noStorage}) glDeleteTextures(1, &texture);
}

}  // namespace
