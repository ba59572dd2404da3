// The ray-parity inside test on its own, with the ray direction chosen by the
// test: rays exactly through corners, edges and vertices of a cube and a
// tessellated sphere, rays grazing an edge or running along a face, points
// on the surface, and a triangle lying almost along the ray.
#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPolyData.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "gl/meshes/MeshTestSupport.h"
#include "gl/meshes/RayParityGrid.h"

namespace {

using glm::dvec3;
using Side = RayParityGrid::Side;

constexpr double Tolerance = 1e-12;

std::string SideName(Side side) {
    switch (side) {
        case Side::Outside:
            return "outside";
        case Side::Inside:
            return "inside";
        case Side::OnSurface:
            return "on the surface";
        case Side::Undecided:
            return "undecided";
    }
    return "?";
}

struct CubeRay {
    const char* name;
    dvec3 point;
    dvec3 direction;
    Side side;
};

void PrintTo(const CubeRay& ray, std::ostream* out) { *out << ray.name; }

class UnitCubeRay : public testing::TestWithParam<CubeRay> {};

// The unit cube of twelve triangles; each face is split along a diagonal.
TEST_P(UnitCubeRay, CountsEachCrossingOnce) {
    const CubeRay& c = GetParam();
    const RayParityGrid grid(meshtest::Box({0, 0, 0}, {1, 1, 1}), c.direction, Tolerance);
    EXPECT_EQ(SideName(grid.Classify(c.point)), SideName(c.side));
}

INSTANTIATE_TEST_SUITE_P(
    Rays, UnitCubeRay,
    testing::Values(
        CubeRay{"CentreThroughBothFaceDiagonals", {0.5, 0.5, 0.5}, {0, 0, 1}, Side::Inside},
        CubeRay{"CentreDownThroughBothFaceDiagonals", {0.5, 0.5, 0.5}, {0, 0, -1}, Side::Inside},
        CubeRay{"CentreThroughACorner", {0.5, 0.5, 0.5}, {1, 1, 1}, Side::Inside},
        CubeRay{"CentreThroughAnEdge", {0.5, 0.5, 0.5}, {1, 1, 0}, Side::Inside},
        CubeRay{"OffCentreThroughADiagonal", {0.25, 0.25, 0.5}, {0, 0, 1}, Side::Inside},
        CubeRay{"InsideThroughAFaceCentre", {0.3, 0.6, 0.2}, {0, 0, 1}, Side::Inside},
        CubeRay{"CentreThroughASideFaceDiagonal", {0.5, 0.5, 0.5}, {1, 0, 0}, Side::Inside},
        CubeRay{"OutsideThroughTwoOppositeCorners", {-1, -1, -1}, {1, 1, 1}, Side::Outside},
        CubeRay{"OutsideThroughTwoFaceDiagonals", {0.5, 0.5, -1}, {0, 0, 1}, Side::Outside},
        CubeRay{"GrazingAnEdgeAlongItsLength", {0, 0, -1}, {0, 0, 1}, Side::Outside},
        CubeRay{"GrazingATopEdgeAlongIt", {-1, 0, 1}, {1, 0, 0}, Side::Outside},
        CubeRay{"TouchingAnEdgeAcross", {-1, 1, 0.5}, {1, -1, 0}, Side::Outside},
        CubeRay{"TouchingACorner", {-1, 1, -1}, {1, -1, 1}, Side::Outside},
        CubeRay{"AlongAFace", {0.5, 0, -1}, {0, 0, 1}, Side::Outside},
        CubeRay{"AlongAFaceDiagonal", {-1, -1, 0}, {1, 1, 0}, Side::Outside},
        CubeRay{"MissingTheCube", {2, 2, -1}, {0, 0, 1}, Side::Outside},
        CubeRay{"AwayFromTheCube", {0.5, 0.5, 2}, {0, 0, 1}, Side::Outside},
        CubeRay{"JustInsideAFace", {0.5, 0.5, 1 - 1e-9}, {0, 0, 1}, Side::Inside},
        CubeRay{"JustOutsideAFace", {0.5, 0.5, 1 + 1e-9}, {0, 0, -1}, Side::Outside},
        CubeRay{"OnAFace", {1, 0.5, 0.5}, {1, 0, 0}, Side::OnSurface},
        CubeRay{"OnAFaceLookingIn", {1, 0.5, 0.5}, {-1, 0, 0}, Side::OnSurface},
        CubeRay{"OnAFaceLookingAlongIt", {1, 0.5, 0.5}, {0, 1, 0}, Side::OnSurface},
        CubeRay{"OnAnEdge", {1, 1, 0.5}, {0.3, 0.2, 0.9}, Side::OnSurface},
        CubeRay{"AtACorner", {1, 1, 1}, {1, 1, 1}, Side::OnSurface},
        CubeRay{"AtACornerLookingIn", {0, 0, 0}, {1, 1, 1}, Side::OnSurface}),
    [](const testing::TestParamInfo<CubeRay>& info) { return std::string(info.param.name); });

// The unique edges of the mesh's triangles as point pairs.
std::set<std::pair<vtkIdType, vtkIdType>> Edges(vtkPolyData* mesh) {
    std::set<std::pair<vtkIdType, vtkIdType>> edges;
    auto cells = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
    for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal(); cells->GoToNextCell()) {
        vtkIdType count = 0;
        const vtkIdType* ids = nullptr;
        cells->GetCurrentCell(count, ids);
        for (vtkIdType i = 0; i < count; ++i) edges.insert(std::minmax(ids[i], ids[(i + 1) % count]));
    }
    return edges;
}

dvec3 Point(vtkPolyData* mesh, vtkIdType id) {
    double p[3];
    mesh->GetPoint(id, p);
    return {p[0], p[1], p[2]};
}

struct Direction {
    const char* name;
    dvec3 vector;
};

void PrintTo(const Direction& direction, std::ostream* out) { *out << direction.name; }

class SphereRay : public testing::TestWithParam<Direction> {
protected:
    static constexpr double Radius = 10.0;
    void SetUp() override { mesh = meshtest::Sphere(Radius, 16); }
    vtkSmartPointer<vtkPolyData> mesh;
};

// Every vertex and every edge midpoint of the surface put on the ray: from a
// point inside when the ray leaves the sphere there, from a point outside
// when it enters there. The points lie well away from the surface, so the
// answer is known from the sphere alone.
TEST_P(SphereRay, RaysThroughVerticesAndEdgesKeepTheParity) {
    const dvec3 d = glm::normalize(GetParam().vector);
    const RayParityGrid grid(mesh, d, Tolerance);
    std::vector<dvec3> targets;
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) targets.push_back(Point(mesh, i));
    for (const auto& [a, b] : Edges(mesh)) targets.push_back(0.5 * (Point(mesh, a) + Point(mesh, b)));
    int leaving = 0, entering = 0;
    for (const dvec3& target : targets) {
        const double facing = glm::dot(target, d);
        if (facing > 0.5 * Radius) {
            const dvec3 probe = target - 0.5 * Radius * d;
            ASSERT_LT(glm::length(probe), 0.9 * Radius);
            EXPECT_EQ(SideName(grid.Classify(probe)), "inside") << target.x << " " << target.y << " " << target.z;
            ++leaving;
        } else if (facing < -0.5 * Radius) {
            const dvec3 probe = target - Radius * d;
            EXPECT_EQ(SideName(grid.Classify(probe)), "outside") << target.x << " " << target.y << " " << target.z;
            ++entering;
        }
    }
    EXPECT_GT(leaving, 50);
    EXPECT_GT(entering, 50);
}

TEST_P(SphereRay, PointsOfTheSurfaceAreOnIt) {
    const RayParityGrid grid(mesh, GetParam().vector, 1e-9 * Radius);
    auto cells = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
    int checked = 0;
    for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal(); cells->GoToNextCell()) {
        vtkIdType count = 0;
        const vtkIdType* ids = nullptr;
        cells->GetCurrentCell(count, ids);
        ASSERT_EQ(count, 3);
        const dvec3 a = Point(mesh, ids[0]), b = Point(mesh, ids[1]), c = Point(mesh, ids[2]);
        for (const dvec3& p : {a, 0.5 * (a + b), (a + b + c) / 3.0, 0.2 * a + 0.7 * b + 0.1 * c}) {
            EXPECT_EQ(SideName(grid.Classify(p)), "on the surface") << p.x << " " << p.y << " " << p.z;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
}

// Along the poles' axis the rays pass through the pole vertices, where
// sixteen triangles meet; the oblique ones run in no plane of the
// tessellation.
INSTANTIATE_TEST_SUITE_P(Directions, SphereRay,
                         testing::Values(Direction{"PoleAxis", {0, 0, 1}}, Direction{"Equatorial", {1, 0, 0}},
                                         Direction{"Oblique", {0.2654, 0.5897, 0.9323}},
                                         Direction{"OtherOblique", {-0.8462, 0.6433, 0.3832}}),
                         [](const testing::TestParamInfo<Direction>& info) { return std::string(info.param.name); });

// A sliver standing almost along the ray: its crossing's depth is too
// uncertain to count, and another direction must answer.
TEST(RayParity, TriangleAlmostAlongTheRayIsUndecided) {
    const auto sliver = meshtest::Polygons({{-1, 0, -1}, {1, 0, -1}, {0, 1e-8, 10}}, {{0, 1, 2}});
    const RayParityGrid alongZ(sliver, {0, 0, 1}, Tolerance);
    EXPECT_EQ(SideName(alongZ.Classify({0, 1e-9, -5})), "undecided");
    EXPECT_EQ(SideName(alongZ.Classify({0, -1e-3, -5})), "outside");
    const RayParityGrid alongY(sliver, {0, 1, 0}, Tolerance);
    EXPECT_EQ(SideName(alongY.Classify({0, -5, 1})), "inside") << "one crossing ahead";
}

TEST(RayParity, PointsAwayFromEveryTriangleAreOutside) {
    const RayParityGrid cube(meshtest::Box({0, 0, 0}, {1, 1, 1}), {0, 0, 1}, Tolerance);
    EXPECT_EQ(SideName(cube.Classify({5, 5, 0.5})), "outside");
    EXPECT_EQ(SideName(cube.Classify({std::nan(""), 0.5, 0.5})), "outside");
}

TEST(RayParity, WithoutPointsNothingIsDecided) {
    const RayParityGrid empty(vtkSmartPointer<vtkPolyData>::New(), {0, 0, 1}, Tolerance);
    EXPECT_EQ(SideName(empty.Classify({0, 0, 0})), "undecided");
}

}  // namespace
