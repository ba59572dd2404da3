// Isosurfaces and hollow shells of synthetic images.
#include <gtest/gtest.h>

#include <vtkBoundingBox.h>
#include <vtkImageData.h>
#include <vtkCellArray.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/MeshTestSupport.h"

namespace {

constexpr double Pi = std::numbers::pi;
// The middle of voxel indices 0 to 31 on each axis, (32 - 1) / 2 = 15.5, so shapes around it lie
// symmetrically in the image.
const glm::dvec3 Centre(15.5, 15.5, 15.5);

constexpr int Side = 32;

// Falls linearly from 1 at the centre, crossing level at distance radius.
vtkSmartPointer<vtkImageData> Cone(double radius, double level, double floor) {
    return meshtest::SampledImage(Side, [=](const glm::dvec3& p) {
        // At distance radius the product is 1 - level, which leaves exactly level. With radius 10
        // and level 0.5 the value drops 0.05 per voxel and would reach 0 at distance 20; floor
        // stops the fall there.
        return std::max(floor, 1.0 - (1.0 - level) * glm::distance(p, Centre) / radius);
    });
}

std::vector<double> Distances(const ComplexObject& object, const glm::dvec3& from) {
    std::vector<double> distances;
    const float* p = object.GetPointData();
    // The points are packed as three floats each, so the pointer moves on by 3 per point.
    for (std::int64_t i = 0; i < object.GetPointCount(); ++i, p += 3)
        distances.push_back(glm::distance(glm::dvec3(p[0], p[1], p[2]), from));
    return distances;
}

// By the divergence theorem over the triangles: positive for a closed
// surface that faces outward.
double SignedVolume(const ComplexObject& object) {
    vtkPolyData* mesh = object.GetMesh();
    // With 0.0 for a missing mesh, a check that the volume is positive fails instead of crashing.
    if (!mesh) return 0.0;
    double volume = 0.0;
    vtkIdType n = 0;
    const vtkIdType* ids = nullptr;
    double a[3], b[3], c[3];
    for (mesh->GetPolys()->InitTraversal(); mesh->GetPolys()->GetNextCell(n, ids);) {
        mesh->GetPoint(ids[0], a);
        // Splits the polygon into a fan from its first point: a triangle gives one step, a quad
        // two, and a cell of fewer than three points none.
        for (vtkIdType k = 1; k + 1 < n; ++k) {
            mesh->GetPoint(ids[k], b);
            mesh->GetPoint(ids[k + 1], c);
            // The triple product a . (b x c) / 6 is the signed volume of the tetrahedron between
            // the origin and the triangle. Over a closed surface the parts outside it cancel, so
            // the sum doesn't depend on where the surface lies. Reversed corner order flips the
            // sign.
            volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                       a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0;
        }
    }
    return volume;
}

int CountNear(const std::vector<double>& distances, double radius) {
    int count = 0;
    // The bound is strict and one voxel wide on either side, so counts around radii 2 or more
    // apart, such as 8 and 10, never share a point.
    for (double d : distances) count += std::abs(d - radius) < 1.0;
    return count;
}

}  // namespace

TEST(Isosurface, SphereImageGivesASphereOfTheIsoRadius) {
    // The arguments after the image are the level, the transform and whether to keep just the
    // largest piece.
    ComplexObject sphere(Cone(10.0, 0.5, 0.0), 0.5, nullptr, false);
    ASSERT_TRUE(sphere.HasMesh());
    const std::vector<double> distances = Distances(sphere, Centre);
    // Without this an empty surface would pass the next check, as 0 points near the radius equal 0
    // points in total.
    ASSERT_GT(distances.size(), 500u);
    EXPECT_EQ(CountNear(distances, 10.0), static_cast<int>(distances.size()));
    EXPECT_TRUE(sphere.IsClosed());
    // The true volume is about 4188.8, so the faceted sphere may be off by about 84.
    EXPECT_NEAR(sphere.GetVolume(), 4.0 / 3.0 * Pi * 1000.0, 0.02 * 4.0 / 3.0 * Pi * 1000.0);
}

// The cone falls 0.1 per voxel, so it meets 0.5 at distance 5 and 0 at distance 10. The
// constructor is given just 0.5, yet both surfaces are expected.
TEST(Isosurface, ContourAtZeroIsExtractedToo) {
    // Values fall below 0 beyond distance 10: the zero level forms a second surface.
    ComplexObject both(Cone(5.0, 0.5, -1.0), 0.5, nullptr, false);
    const std::vector<double> distances = Distances(both, Centre);
    EXPECT_GT(CountNear(distances, 5.0), 100);
    EXPECT_GT(CountNear(distances, 10.0), 400);
}

TEST(Isosurface, PaddingClosesStructuresAtTheImageBorder) {
    // The image is 1 throughout, so no crossing lies between its own voxels. With 0 around it, the
    // level 0.5 falls halfway between the last voxel and its padding: at -0.5 on one side and 31.5
    // on the other.
    ComplexObject block(meshtest::SampledImage(Side, [](const glm::dvec3&) { return 1.0; }), 0.5, nullptr, false);
    double bounds[6];
    block.GetBounds().GetBounds(bounds);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(bounds[2 * axis], -0.5, 1e-5);
        EXPECT_NEAR(bounds[2 * axis + 1], 31.5, 1e-5);
    }
    // The 1 percent leaves room for the edges and corners, which the contour cuts off.
    EXPECT_NEAR(block.GetVolume(), 32.0 * 32.0 * 32.0, 0.01 * 32.0 * 32.0 * 32.0);
}

TEST(Isosurface, LargestOnlyKeepsTheLargestPiece) {
    // The large ball is centred at 19.5 on each axis. The centres are about 23.4 apart and the
    // radii add up to 11, so the two surfaces can't touch.
    const glm::dvec3 small(6, 6, 6);
    auto twoBalls = meshtest::SampledImage(Side, [&](const glm::dvec3& p) {
        return glm::distance(p, Centre + 4.0) <= 8.0 || glm::distance(p, small) <= 3.0 ? 1.0 : 0.0;
    });
    ComplexObject all(twoBalls, 0.5, nullptr, false);
    ComplexObject largest(twoBalls, 0.5, nullptr, true);
    // Shows that the small ball does yield points when nothing is dropped; otherwise the zero
    // expected next would prove nothing.
    EXPECT_GT(CountNear(Distances(all, small), 3.0), 0);
    EXPECT_EQ(CountNear(Distances(largest, small), 3.0), 0);
    EXPECT_EQ(CountNear(Distances(largest, Centre + 4.0), 8.0), largest.GetPointCount());
}

TEST(Isosurface, TransformMovesTheSurface) {
    auto transform = vtkSmartPointer<vtkTransform>::New();
    transform->Translate(100, 0, 0);
    ComplexObject moved(Cone(10.0, 0.5, 0.0), 0.5, transform, false);
    // Measured from the shifted centre: had the transform been ignored, the points would lie about
    // 100 away and none would count.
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
    // The outer band runs from 9 to 11 and the inner one from 7 to 9, so no point is counted for
    // both walls.
    const int outer = CountNear(distances, 10.0);
    const int inner = CountNear(distances, 8.0);
    EXPECT_GT(outer, 500);
    EXPECT_GT(inner, 300);
    for (double d : distances) EXPECT_TRUE(d > 7.0 && d < 11.0) << d;
    // The wall holds what lies between the two surfaces.
    EXPECT_TRUE(shell.IsClosed());
    // For walls at radii 10 and 8 the shell holds 1 - 0.8 cubed, about 0.49 of the solid ball,
    // which sits between the two limits.
    EXPECT_LT(shell.GetVolume(), 0.6 * solid.GetVolume());
    EXPECT_GT(shell.GetVolume(), 0.3 * solid.GetVolume());
}

// A big ball and, apart from it, a small one: the shell of the big one's
// wall is kept whole, its outer and its inner skin, and nothing of the
// small one.
TEST(Isosurface, ShellsLargestWallKeepsBothItsSkins) {
    // The big ball's centre is at 18.5 on each axis, about 23.4 from the small one, while the
    // radii add up to 13.5. The walls stay well apart.
    const glm::dvec3 small(5, 5, 5);
    auto twoBalls = meshtest::SampledImage(Side, [&](const glm::dvec3& p) {
        return glm::distance(p, Centre + 3.0) <= 10.0 || glm::distance(p, small) <= 3.5 ? 1.0 : 0.0;
    });
    ComplexObject shell(twoBalls, 0.5, glm::ivec3(5, 5, 5), nullptr, true);
    ASSERT_TRUE(shell.HasMesh());
    const std::vector<double> distances = Distances(shell, Centre + 3.0);
    // The two skins share no triangle, so picking the largest connected piece of the finished
    // surface would lose one of them. Both counts have to be high.
    EXPECT_GT(CountNear(distances, 10.0), 500);
    EXPECT_GT(CountNear(distances, 8.0), 300);
    EXPECT_EQ(CountNear(Distances(shell, small), 3.5), 0);
    for (double d : distances) EXPECT_TRUE(d > 7.0 && d < 11.0) << d;
    EXPECT_TRUE(shell.IsClosed());
}

// Placements that keep handedness and ones that mirror: the surface faces
// outward in every one, the isosurface and the shell alike.
struct FacingCase {
    const char* label;
    // A negative product of the three factors mirrors the object. Two negative factors amount to a
    // half turn and keep handedness.
    glm::dvec3 scale;
    bool shell;
};

void PrintTo(const FacingCase& c, std::ostream* out) { *out << c.label; }

class SurfaceFacing : public ::testing::TestWithParam<FacingCase> {};

TEST_P(SurfaceFacing, IsOutwardWhateverThePlacement) {
    const FacingCase& c = GetParam();
    auto transform = vtkSmartPointer<vtkTransform>::New();
    // vtkTransform multiplies from the right by default, so points are scaled first and then
    // rotated.
    transform->RotateZ(30.0);
    transform->Scale(c.scale.x, c.scale.y, c.scale.z);
    auto ball = meshtest::SampledImage(
        Side, [](const glm::dvec3& p) { return glm::distance(p, Centre) <= 10.0 ? 1.0 : 0.0; });
    const ComplexObject::Pointer object =
        c.shell ? std::make_shared<ComplexObject>(ball, 0.5, glm::ivec3(5, 5, 5), transform, true)
                : std::make_shared<ComplexObject>(ball, 0.5, transform, true);
    ASSERT_TRUE(object->HasMesh());
    EXPECT_GT(SignedVolume(*object), 0.0);
    // A positive sum could still hide some triangles that face the wrong way, since they would
    // lower it. Agreement with the reported volume rules out more than a small share of them. For
    // the shell, the inner skin has to face the cavity to take its volume off.
    EXPECT_NEAR(SignedVolume(*object), object->GetVolume(), 0.01 * object->GetVolume());
}

INSTANTIATE_TEST_SUITE_P(Table, SurfaceFacing,
                         ::testing::Values(FacingCase{"Isosurface", {1, 1, 1}, false},
                                           FacingCase{"IsosurfaceMirroredX", {-1, 1, 1}, false},
                                           FacingCase{"IsosurfaceMirroredTwice", {-1, -1, 1}, false},
                                           FacingCase{"Shell", {1, 1, 1}, true},
                                           FacingCase{"ShellMirroredZ", {1, 1, -2}, true}),
                         [](const ::testing::TestParamInfo<FacingCase>& info) {
                             return std::string(info.param.label);
                         });

TEST(Isosurface, MirroredCopyStillFacesOutward) {
    ComplexObject sphere(Cone(10.0, 0.5, 0.0), 0.5, nullptr, false);
    const double volume = SignedVolume(sphere);
    ASSERT_GT(volume, 0.0);
    // glm takes columns, so the last vector is the translation and x becomes 40 - x. The
    // determinant is -1: the volume keeps its size, but its sign would flip if the corner order
    // were left as it was.
    const glm::dmat4 mirror = glm::dmat4(glm::dvec4(-1, 0, 0, 0), glm::dvec4(0, 1, 0, 0), glm::dvec4(0, 0, 1, 0),
                                         glm::dvec4(40, 0, 0, 1));
    const ComplexObject::Pointer copy = sphere.Transformed(mirror);
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(SignedVolume(*copy), volume, 1e-6 * volume);
    // The identity keeps handedness, so here the corner order must not be reversed.
    const ComplexObject::Pointer turned = sphere.Transformed(glm::dmat4(1.0));
    ASSERT_NE(turned, nullptr);
    EXPECT_NEAR(SignedVolume(*turned), volume, 1e-6 * volume);
}

// Both constructors have to take a null image without throwing and leave an object that can still
// be asked for its mesh.
TEST(Isosurface, NullImageLeavesTheMeshEmpty) {
    ComplexObject surface(nullptr, 0.5, nullptr, false);
    ComplexObject shell(nullptr, 0.5, glm::ivec3(3, 3, 3), nullptr, false);
    EXPECT_FALSE(surface.HasMesh());
    EXPECT_FALSE(shell.HasMesh());
}
