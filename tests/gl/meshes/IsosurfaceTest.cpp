// Isosurfaces and hollow shells of synthetic images.
#include <gtest/gtest.h>

#include <vtkBoundingBox.h>
#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>
#include <vector>

#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/MeshTestSupport.h"

namespace {

constexpr double Pi = std::numbers::pi;
const glm::dvec3 Centre(15.5, 15.5, 15.5);

constexpr int Side = 32;

// Falls linearly from 1 at the centre, crossing level at distance radius.
vtkSmartPointer<vtkImageData> Cone(double radius, double level, double floor) {
    return meshtest::SampledImage(Side, [=](const glm::dvec3& p) {
        return std::max(floor, 1.0 - (1.0 - level) * glm::distance(p, Centre) / radius);
    });
}

std::vector<double> Distances(const ComplexObject& object, const glm::dvec3& from) {
    std::vector<double> distances;
    const float* p = object.GetPointData();
    for (std::int64_t i = 0; i < object.GetPointCount(); ++i, p += 3)
        distances.push_back(glm::distance(glm::dvec3(p[0], p[1], p[2]), from));
    return distances;
}

int CountNear(const std::vector<double>& distances, double radius) {
    int count = 0;
    for (double d : distances) count += std::abs(d - radius) < 1.0;
    return count;
}

}  // namespace

TEST(Isosurface, SphereImageGivesASphereOfTheIsoRadius) {
    ComplexObject sphere(Cone(10.0, 0.5, 0.0), 0.5, nullptr, false);
    ASSERT_TRUE(sphere.HasMesh());
    const std::vector<double> distances = Distances(sphere, Centre);
    ASSERT_GT(distances.size(), 500u);
    EXPECT_EQ(CountNear(distances, 10.0), static_cast<int>(distances.size()));
    EXPECT_TRUE(sphere.IsClosed());
    EXPECT_NEAR(sphere.GetVolume(), 4.0 / 3.0 * Pi * 1000.0, 0.02 * 4.0 / 3.0 * Pi * 1000.0);
}

TEST(Isosurface, ContourAtZeroIsExtractedToo) {
    // Values fall below 0 beyond distance 10: the zero level forms a second surface.
    ComplexObject both(Cone(5.0, 0.5, -1.0), 0.5, nullptr, false);
    const std::vector<double> distances = Distances(both, Centre);
    EXPECT_GT(CountNear(distances, 5.0), 100);
    EXPECT_GT(CountNear(distances, 10.0), 400);
}

TEST(Isosurface, PaddingClosesStructuresAtTheImageBorder) {
    ComplexObject block(meshtest::SampledImage(Side, [](const glm::dvec3&) { return 1.0; }), 0.5, nullptr, false);
    double bounds[6];
    block.GetBounds().GetBounds(bounds);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(bounds[2 * axis], -0.5, 1e-5);
        EXPECT_NEAR(bounds[2 * axis + 1], 31.5, 1e-5);
    }
    EXPECT_NEAR(block.GetVolume(), 32.0 * 32.0 * 32.0, 0.01 * 32.0 * 32.0 * 32.0);
}

TEST(Isosurface, LargestOnlyKeepsTheLargestPiece) {
    const glm::dvec3 small(6, 6, 6);
    auto twoBalls = meshtest::SampledImage(Side, [&](const glm::dvec3& p) {
        return glm::distance(p, Centre + 4.0) <= 8.0 || glm::distance(p, small) <= 3.0 ? 1.0 : 0.0;
    });
    ComplexObject all(twoBalls, 0.5, nullptr, false);
    ComplexObject largest(twoBalls, 0.5, nullptr, true);
    EXPECT_GT(CountNear(Distances(all, small), 3.0), 0);
    EXPECT_EQ(CountNear(Distances(largest, small), 3.0), 0);
    EXPECT_EQ(CountNear(Distances(largest, Centre + 4.0), 8.0), largest.GetPointCount());
}

TEST(Isosurface, TransformMovesTheSurface) {
    auto transform = vtkSmartPointer<vtkTransform>::New();
    transform->Translate(100, 0, 0);
    ComplexObject moved(Cone(10.0, 0.5, 0.0), 0.5, transform, false);
    const std::vector<double> distances = Distances(moved, Centre + glm::dvec3(100, 0, 0));
    EXPECT_EQ(CountNear(distances, 10.0), moved.GetPointCount());
}

TEST(Isosurface, HollowShellHasAnInnerWallAboutTheKernelSizeIn) {
    auto ball = meshtest::SampledImage(
        Side, [](const glm::dvec3& p) { return glm::distance(p, Centre) <= 10.0 ? 1.0 : 0.0; });
    ComplexObject shell(ball, 0.5, glm::ivec3(5, 5, 5), nullptr, false);
    ComplexObject solid(ball, 0.5, nullptr, false);
    ASSERT_TRUE(shell.HasMesh());
    const std::vector<double> distances = Distances(shell, Centre);
    const int outer = CountNear(distances, 10.0);
    const int inner = CountNear(distances, 8.0);
    EXPECT_GT(outer, 500);
    EXPECT_GT(inner, 300);
    for (double d : distances) EXPECT_TRUE(d > 7.0 && d < 11.0) << d;
    // The wall holds what lies between the two surfaces.
    EXPECT_TRUE(shell.IsClosed());
    EXPECT_LT(shell.GetVolume(), 0.6 * solid.GetVolume());
    EXPECT_GT(shell.GetVolume(), 0.3 * solid.GetVolume());
}

TEST(Isosurface, NullImageLeavesTheMeshEmpty) {
    ComplexObject surface(nullptr, 0.5, nullptr, false);
    ComplexObject shell(nullptr, 0.5, glm::ivec3(3, 3, 3), nullptr, false);
    EXPECT_FALSE(surface.HasMesh());
    EXPECT_FALSE(shell.HasMesh());
}
