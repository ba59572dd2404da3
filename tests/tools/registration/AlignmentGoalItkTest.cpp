// The goal volumes Compute makes from a sphere against ITK on the same
// sphere: the edge map beside CannyEdgeDetectionImageFilter's, the flow field
// beside GradientVectorFlowImageFilter's over the gradient of that edge map.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <itkCannyEdgeDetectionImageFilter.h>
#include <itkCovariantVector.h>
#include <itkGradientImageFilter.h>
#include <itkGradientVectorFlowImageFilter.h>
#include <itkImage.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <cmath>
#include <vector>

#include "tools/registration/AutoRegistrationForm.h"
#include "tools/support/ChestToolFixture.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"

namespace {

constexpr int kSide = 32;
constexpr float kRadius = 9.0f;
const glm::vec3 kCentre(15.5f, 15.5f, 15.5f);
using Image = itk::Image<float, 3>;
using Vector = itk::CovariantVector<float, 3>;
using VectorImage = itk::Image<Vector, 3>;

std::size_t At(int x, int y, int z) { return std::size_t((z * kSide + y) * kSide + x); }

// 1 inside, 0 outside, the voxels the surface cuts in between as a scan
// shows them.
std::vector<float> SphereVoxels() {
    std::vector<float> values(std::size_t(kSide) * kSide * kSide);
    for (int z = 0; z < kSide; ++z)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                values[At(x, y, z)] = glm::clamp(kRadius - glm::length(glm::vec3(x, y, z) - kCentre) + 0.5f, 0.0f, 1.0f);
    return values;
}

Image::Pointer ToItk(const std::vector<float>& values) {
    auto image = Image::New();
    Image::RegionType region;
    region.SetSize({std::size_t(kSide), std::size_t(kSide), std::size_t(kSide)});
    image->SetRegions(region);
    image->Allocate();
    std::copy(values.begin(), values.end(), image->GetBufferPointer());
    return image;
}

std::vector<float> ItkCanny(const std::vector<float>& values) {
    auto canny = itk::CannyEdgeDetectionImageFilter<Image, Image>::New();
    canny->SetInput(ToItk(values));
    canny->SetVariance(1.0);
    canny->SetUpperThreshold(0.15);
    canny->SetLowerThreshold(0.05);
    canny->Update();
    const float* p = canny->GetOutput()->GetBufferPointer();
    return {p, p + values.size()};
}

std::vector<glm::vec3> ItkFlow(const std::vector<float>& edges) {
    auto gradient = itk::GradientImageFilter<Image, float, float, VectorImage>::New();
    gradient->SetInput(ToItk(edges));
    gradient->SetUseImageSpacing(false);
    auto flow = itk::GradientVectorFlowImageFilter<VectorImage, VectorImage>::New();
    flow->SetInput(gradient->GetOutput());
    flow->SetIterationNum(128);
    // ITK takes the time step as 1 / (8 x noise level), with the smoothing
    // step fixed at 1/8: a noise level of 0.25 keeps its data step (0.5)
    // stable on an edge map of 0 and 1.
    flow->SetNoiseLevel(0.25);
    flow->Update();
    const Vector* p = flow->GetOutput()->GetBufferPointer();
    std::vector<glm::vec3> field(edges.size());
    for (std::size_t i = 0; i < field.size(); ++i) field[i] = {p[i][0], p[i][1], p[i][2]};
    return field;
}

// Whether a set voxel of mask lies within one voxel (26-neighbourhood) of p.
bool NearSet(const std::vector<float>& mask, int x, int y, int z) {
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int a = x + dx, b = y + dy, c = z + dz;
                if (a >= 0 && b >= 0 && c >= 0 && a < kSide && b < kSide && c < kSide && mask[At(a, b, c)] > 0.5f)
                    return true;
            }
    return false;
}

class AlignmentGoalItkTest : public tooltest::ChestToolFixture {
protected:
    void SetUp() override {
        ChestToolFixture::SetUp();
        auto scan = std::make_shared<BasicVolumeTexture>("Head CT");
        scan->name = "Head CT";
        scan->internalFormat = GL_R32F;
        scan->pixelType = GL_FLOAT;
        scan->pixelFormat = GL_RED;
        scan->dimensions = glm::ivec3(kSide);
        scan->spacing = glm::dvec3(1.0);
        scan->SetPhysicalSize(glm::dvec3(kSide));
        scan->dataMinimum = 0.0;
        scan->dataMaximum = 1.0;
        const std::vector<float> sphere = SphereVoxels();
        scan->voxels.assign(sphere.begin(), sphere.end());
        ASSERT_TRUE(scan->CreateGLTextures());
        volumes->AddVolume(scan);
        AutoRegistrationForm::ComputeTexture();
        ASSERT_EQ(volumes->GetCount(), 4u);
        edges = Read(*volumes->FindByName("Head CT (Scratch 1)").lock(), GL_RED, 1);
        const std::vector<float> raw = Read(*volumes->FindByName("Head CT Gradients").lock(), GL_RGBA, 4);
        for (std::size_t i = 0; i < raw.size(); i += 4) flow.push_back({raw[i], raw[i + 1], raw[i + 2]});
    }
    static std::vector<float> Read(const BasicVolumeTexture& volume, GLenum format, int channels) {
        std::vector<float> texels(std::size_t(kSide) * kSide * kSide * channels, -7.0f);
        glFinish();
        glGetTextureImage(volume.GetTextureId(), 0, format, GL_FLOAT, GLsizei(texels.size() * sizeof(float)),
                          texels.data());
        return texels;
    }

    std::vector<float> edges;
    std::vector<glm::vec3> flow;
};

}  // namespace

// Both edge maps lie on the sphere's surface and on each other's.
TEST_F(AlignmentGoalItkTest, TheEdgeMapAgreesWithItksCanny) {
    const std::vector<float> itk = ItkCanny(SphereVoxels());
    int ours = 0, oursNearItk = 0, theirs = 0, theirsNearOurs = 0, offSurface = 0;
    for (int z = 0; z < kSide; ++z)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                if (edges[At(x, y, z)] > 0.5f) {
                    ++ours;
                    oursNearItk += NearSet(itk, x, y, z);
                    offSurface += std::abs(glm::length(glm::vec3(x, y, z) - kCentre) - kRadius) > 1.5f;
                }
                if (itk[At(x, y, z)] > 0.5f) {
                    ++theirs;
                    theirsNearOurs += NearSet(edges, x, y, z);
                }
            }
    // A sphere of radius 9 has some 1000 surface voxels. The suppression
    // keeps the strict maxima only, so ours is the thinner line: every one
    // of ours lies within a voxel of ITK's, four in five of ITK's within a
    // voxel of ours.
    EXPECT_GT(ours, 300);
    EXPECT_GT(theirs, 500);
    EXPECT_EQ(offSurface, 0);
    EXPECT_GE(oursNearItk * 10, ours * 9) << oursNearItk << " of " << ours;
    EXPECT_GE(theirsNearOurs * 10, theirs * 8) << theirsNearOurs << " of " << theirs;
}

// Two to four voxels off the surface, outside and inside, the flow points
// toward the surface, and within 45 degrees of ITK's flow there.
TEST_F(AlignmentGoalItkTest, NearTheSurfaceTheFlowPointsToItLikeItksGvf) {
    const std::vector<glm::vec3> itk = ItkFlow(edges);
    int near = 0, toward = 0, alike = 0;
    for (int z = 0; z < kSide; ++z)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const glm::vec3 offset = glm::vec3(x, y, z) - kCentre;
                const float distance = glm::length(offset) - kRadius;
                if (std::abs(distance) < 2.0f || std::abs(distance) > 4.0f) continue;
                const glm::vec3 v = flow[At(x, y, z)], w = itk[At(x, y, z)];
                ++near;
                if (glm::length(v) < 1e-9f || glm::length(w) < 1e-9f) continue;
                const glm::vec3 surfaceward = glm::normalize(distance > 0.0f ? -offset : offset);
                toward += glm::dot(glm::normalize(v), surfaceward) > 0.5f;
                alike += glm::dot(glm::normalize(v), glm::normalize(w)) > 0.7071f;
            }
    EXPECT_GT(near, 1000);
    EXPECT_GE(toward * 10, near * 9) << toward << " of " << near;
    EXPECT_GE(alike * 10, near * 9) << alike << " of " << near;
}
