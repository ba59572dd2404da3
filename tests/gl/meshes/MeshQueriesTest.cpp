// Geometric queries of ComplexObject: inside tests by ray parity (including
// rays through corners and edges), closest points, distance limits, segment
// hits, overlap of two meshes and the cross-section plane test. Reference
// meshes come from VTK alone (MeshTestSupport.h).
#include <gtest/gtest.h>

#include <vtkAppendPolyData.h>
#include <vtkBoundingBox.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkStaticCellLocator.h>
#include <vtkSphereSource.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <set>
#include <thread>

#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/CrossSectionPlane.h"
#include "gl/meshes/MeshTestSupport.h"
#include "gl/meshes/RayParityGrid.h"

namespace {

using glm::dvec3;

ComplexObject::Pointer Cube(const dvec3& lo, const dvec3& hi) {
    return std::make_shared<ComplexObject>(meshtest::Box(lo, hi), false);
}

ComplexObject::Pointer UnitCube() { return Cube({0, 0, 0}, {1, 1, 1}); }

// An open square in the plane z = 0 from (0, 0) to (10, 10).
ComplexObject::Pointer OpenSquare() {
    return std::make_shared<ComplexObject>(
        meshtest::Polygons({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2}, {0, 2, 3}}), false);
}

struct InsideCase {
    const char* name;
    dvec3 point;
    bool inside;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const InsideCase& c, std::ostream* os) { *os << c.name; }

class UnitCubeInside : public testing::TestWithParam<InsideCase> {};

TEST_P(UnitCubeInside, MatchesTheBox) {
    auto cube = UnitCube();
    ASSERT_TRUE(cube->IsClosed());
    EXPECT_EQ(cube->IsInside(GetParam().point), GetParam().inside);
}

// From the centre both rays to the far points pass exactly through cube
// corners; from the other points they pass through edges, where several
// triangles report the same crossing.
INSTANTIATE_TEST_SUITE_P(
    Points, UnitCubeInside,
    testing::Values(InsideCase{"Centre", {0.5, 0.5, 0.5}, true},
                    InsideCase{"RayThroughEdge", {0.25, 0.25, 0.5}, true},
                    InsideCase{"RayThroughFaceDiagonal", {0.3, 0.6, 0.3}, true},
                    InsideCase{"OnTheFaceCentreOfABox", {0.5, 0.5, 0.999999}, true},
                    InsideCase{"JustOutsideAFace", {1.000001, 0.5, 0.5}, false},
                    InsideCase{"OutsideTheBox", {5.0, 5.0, 5.0}, false},
                    InsideCase{"BelowTheBox", {0.5, 0.5, -0.25}, false},
                    InsideCase{"OutsideInOneAxisOnly", {0.5, 1.5, 0.5}, false},
                    InsideCase{"OnAFace", {1.0, 0.5, 0.5}, false},
                    InsideCase{"OnAFaceDiagonal", {0.5, 0.5, 0.0}, false},
                    InsideCase{"OnAnEdge", {1.0, 1.0, 0.5}, false},
                    InsideCase{"AtACorner", {0.0, 0.0, 0.0}, false},
                    InsideCase{"AtTheFarCorner", {1.0, 1.0, 1.0}, false}),
    [](const testing::TestParamInfo<InsideCase>& info) { return std::string(info.param.name); });

TEST(MeshInside, OpenSurfaceIsNeverInside) {
    auto open = std::make_shared<ComplexObject>(meshtest::Box({0, 0, 0}, {1, 1, 1}, true), false);
    ASSERT_FALSE(open->IsClosed());
    EXPECT_FALSE(open->IsInside({0.5, 0.5, 0.5}));
}

// Points inside a tessellated sphere whose rays towards the lower far point
// pass exactly through a mesh vertex: each is inside by construction (it lies
// on the segment from that vertex towards the centre's side).
TEST(MeshInside, RaysThroughSphereVerticesKeepTheParity) {
    const double radius = 10.0;
    auto sphere = std::make_shared<ComplexObject>(meshtest::Sphere(radius, 24), false);
    ASSERT_TRUE(sphere->IsClosed());
    const dvec3 farLow(-5000000.0);
    const float* points = sphere->GetPointData();
    int tried = 0;
    for (std::int64_t i = 0; i < sphere->GetPointCount(); ++i) {
        const dvec3 vertex(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
        if (glm::dot(vertex, dvec3(1.0)) > -radius) continue;  // the side facing the far point
        const dvec3 inward = glm::normalize(vertex - farLow);
        const dvec3 probe = vertex + inward * (0.5 * radius);
        ASSERT_LT(glm::length(probe), 0.9 * radius);
        EXPECT_TRUE(sphere->IsInside(probe)) << "through vertex " << i;
        ++tried;
    }
    EXPECT_GT(tried, 10);
}

TEST(MeshInside, RandomPointsAgreeWithTheSphereAwayFromItsSurface) {
    const double radius = 10.0;
    auto sphere = std::make_shared<ComplexObject>(meshtest::Sphere(radius, 32), false);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-radius, radius);
    int checked = 0;
    for (int i = 0; i < 400; ++i) {
        const dvec3 p(coordinate(random), coordinate(random), coordinate(random));
        const double r = glm::length(p);
        // The tessellation lies between the inscribed and circumscribed spheres.
        if (r > 0.97 * radius && r < 1.01 * radius) continue;
        EXPECT_EQ(sphere->IsInside(p), r < radius) << p.x << " " << p.y << " " << p.z;
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

// Points of the tessellated surface itself (vertices, edge midpoints, points
// inside triangles) are on it, not inside; a millionth of the radius along
// the triangle's normal decides.
TEST(MeshInside, PointsOnTheSurfaceAreNotInside) {
    const double radius = 10.0;
    auto mesh = meshtest::Sphere(radius, 20);
    auto sphere = std::make_shared<ComplexObject>(mesh, false);
    ASSERT_TRUE(sphere->IsClosed());
    vtkPolyData* surface = sphere->GetMesh();
    auto point = [&](vtkIdType id) {
        double q[3];
        surface->GetPoint(id, q);
        return dvec3(q[0], q[1], q[2]);
    };
    int checked = 0;
    auto cells = vtk::TakeSmartPointer(surface->GetPolys()->NewIterator());
    for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal(); cells->GoToNextCell()) {
        vtkIdType count = 0;
        const vtkIdType* ids = nullptr;
        cells->GetCurrentCell(count, ids);
        ASSERT_EQ(count, 3);
        const dvec3 a = point(ids[0]), b = point(ids[1]), c = point(ids[2]);
        const dvec3 normal = glm::normalize(glm::cross(b - a, c - a));
        const dvec3 outward = glm::dot(a, normal) > 0.0 ? normal : -normal;
        for (const dvec3& p : {a, 0.5 * (b + c), (a + b + c) / 3.0, 0.6 * a + 0.3 * b + 0.1 * c}) {
            EXPECT_FALSE(sphere->IsInside(p)) << p.x << " " << p.y << " " << p.z;
            double squared = -1.0;
            sphere->FindClosestPoint(p, squared);
            EXPECT_LT(squared, 1e-10);
            ++checked;
        }
        const dvec3 centre = (a + b + c) / 3.0;
        EXPECT_TRUE(sphere->IsInside(centre - 1e-5 * outward));
        EXPECT_FALSE(sphere->IsInside(centre + 1e-5 * outward));
    }
    EXPECT_GT(checked, 1000);
}

// A box with, on the ray of each inside-test direction from p, a two-sided
// sliver standing almost along that ray: no direction can count it, and the
// tree's search towards the far points, which the slivers do not reach,
// answers. Two-sided, the slivers keep the box closed and leave its inside
// as it was.
TEST(MeshInside, WhereEveryRayMeetsASliverTheTreeSearchAnswers) {
    auto box = meshtest::Box({-10, -10, -10}, {10, 10, 10});
    const dvec3 p(0.3, 0.2, 0.1);
    for (const dvec3& direction : InsideTestDirections) {
        const dvec3 d = glm::normalize(direction);
        const dvec3 across = glm::normalize(glm::cross(d, dvec3(0, 0, 1)));
        // Tilted out of the ray's plane by far less than the test allows.
        const dvec3 along = d + 4e-7 * glm::cross(d, across);
        const dvec3 centre = p + 0.5 * d;
        const dvec3 corners[3] = {centre - 0.1 * across - 0.1 * along, centre + 0.1 * across - 0.1 * along,
                                  centre + 0.2 * along};
        vtkIdType ids[3];
        for (int i = 0; i < 3; ++i)
            ids[i] = box->GetPoints()->InsertNextPoint(corners[i].x, corners[i].y, corners[i].z);
        const vtkIdType back[3] = {ids[0], ids[2], ids[1]};
        box->GetPolys()->InsertNextCell(3, ids);
        box->GetPolys()->InsertNextCell(3, back);
    }
    auto object = std::make_shared<ComplexObject>(box, false);
    ASSERT_TRUE(object->IsClosed());
    for (const dvec3& direction : InsideTestDirections)
        ASSERT_EQ(RayParityGrid(object->GetMesh(), direction, 1e-9).Classify(p), RayParityGrid::Side::Undecided);
    EXPECT_TRUE(object->IsInside(p));
    EXPECT_TRUE(object->IsInside({-5, 4, 3})) << "the slivers off its rays";
}

// Parity counts the crossings of every surface: two spheres that overlap
// leave the shared part outside, a sphere within a sphere leaves a hollow.
TEST(MeshInside, OverlappingAndNestedSurfacesCountByParity) {
    auto append = vtkSmartPointer<vtkAppendPolyData>::New();
    const struct {
        dvec3 centre;
        double radius;
    } spheres[] = {{{0, 0, 0}, 10.0}, {{8, 3, 0}, 6.0}, {{-3, -2, 1}, 4.0}};
    for (const auto& s : spheres) {
        auto source = vtkSmartPointer<vtkSphereSource>::New();
        source->SetCenter(s.centre.x, s.centre.y, s.centre.z);
        source->SetRadius(s.radius);
        source->SetThetaResolution(48);
        source->SetPhiResolution(48);
        append->AddInputConnection(source->GetOutputPort());
    }
    append->Update();
    auto object = std::make_shared<ComplexObject>(append->GetOutput(), false);
    ASSERT_TRUE(object->IsClosed());
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-11.0, 15.0);
    int checked = 0, inside = 0;
    for (int i = 0; i < 1500; ++i) {
        const dvec3 p(coordinate(random), coordinate(random), coordinate(random) * 0.5);
        bool odd = false, nearSurface = false;
        for (const auto& s : spheres) {
            const double r = glm::distance(p, s.centre) / s.radius;
            odd = odd != (r < 1.0);
            nearSurface = nearSurface || (r > 0.99 && r < 1.01);
        }
        if (nearSurface) continue;
        EXPECT_EQ(object->IsInside(p), odd) << p.x << " " << p.y << " " << p.z;
        ++checked;
        inside += odd;
    }
    EXPECT_GT(checked, 1200);
    EXPECT_GT(inside, 200);
}

// An isosurface on a voxel grid, whose vertices line up in rows and planes:
// a ball, a shell around a hollow and the image border (closed by padding)
// enclose exactly the voxels above the iso value.
TEST(MeshInside, IsosurfaceEnclosesTheValuesAboveItsLevel) {
    const dvec3 centre(15.5, 15.5, 15.5);
    // 0.1 on the sphere of radius 9, rising by 0.1 per voxel either way: the
    // level 0.4 lies at radii 6 and 12.
    auto value = [&](const dvec3& p) { return 0.1 + std::abs(glm::distance(p, centre) - 9.0) / 10.0; };
    ComplexObject surface(meshtest::SampledImage(32, value), 0.4, nullptr, false);
    ASSERT_TRUE(surface.HasMesh());
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(1.0, 30.0);
    int checked = 0;
    for (int i = 0; i < 1500; ++i) {
        const dvec3 p(coordinate(random), coordinate(random), coordinate(random));
        if (std::abs(value(p) - 0.4) < 0.03) continue;
        EXPECT_EQ(surface.IsInside(p), value(p) > 0.4) << p.x << " " << p.y << " " << p.z;
        ++checked;
    }
    EXPECT_GT(checked, 1000);
    // Exactly on voxel planes and rows of the grid.
    for (const dvec3& p :
         {dvec3(15, 15, 15), dvec3(15.5, 15.5, 15.5), dvec3(15, 4, 15), dvec3(2, 2, 2), dvec3(15, 23, 15)})
        EXPECT_EQ(surface.IsInside(p), value(p) > 0.4) << p.x << " " << p.y << " " << p.z;
}

// A closed object answers p itself for points inside, and the locator's own
// answer everywhere else, in bounds or out.
TEST(MeshClosestPoint, InsidePointsAreTheirOwnAndOthersTheLocatorsAnswer) {
    const double radius = 10.0;
    auto sphere = std::make_shared<ComplexObject>(meshtest::Sphere(radius, 24), false);
    auto locator = vtkSmartPointer<vtkStaticCellLocator>::New();
    locator->SetDataSet(sphere->GetMesh());
    locator->BuildLocator();
    std::mt19937 random(13);
    std::uniform_real_distribution<double> coordinate(-1.3 * radius, 1.3 * radius);
    int inside = 0, outside = 0;
    for (int i = 0; i < 600; ++i) {
        const dvec3 p(coordinate(random), coordinate(random), coordinate(random));
        const double r = glm::length(p);
        if (r > 0.97 * radius && r < 1.01 * radius) continue;
        double squared = -1.0;
        const dvec3 answer = sphere->FindClosestPoint(p, squared);
        if (r < radius) {
            EXPECT_EQ(answer, p);
            EXPECT_EQ(squared, 0.0);
            ++inside;
            continue;
        }
        double probe[3] = {p.x, p.y, p.z}, closest[3], expected = 0.0;
        vtkIdType cell = -1;
        int subId = 0;
        locator->FindClosestPoint(probe, closest, cell, subId, expected);
        EXPECT_EQ(answer, dvec3(closest[0], closest[1], closest[2]));
        EXPECT_EQ(squared, expected);
        ++outside;
    }
    EXPECT_GT(inside, 50);
    EXPECT_GT(outside, 300);
}

TEST(MeshClosestPoint, PointInsideAClosedCubeIsItsOwnClosestPoint) {
    double squared = -1.0;
    const dvec3 p(0.3, 0.4, 0.5);
    EXPECT_EQ(UnitCube()->FindClosestPoint(p, squared), p);
    EXPECT_EQ(squared, 0.0);
}

TEST(MeshClosestPoint, PointOutsideGetsTheNearestSurfacePoint) {
    double squared = -1.0;
    const dvec3 closest = UnitCube()->FindClosestPoint({2.0, 0.5, 0.5}, squared);
    EXPECT_NEAR(closest.x, 1.0, 1e-6);
    EXPECT_NEAR(closest.y, 0.5, 1e-6);
    EXPECT_NEAR(closest.z, 0.5, 1e-6);
    EXPECT_NEAR(squared, 1.0, 1e-6);
}

TEST(MeshClosestPoint, WithoutSearchStructuresAnswersNoPointAndKeepsTheDistance) {
    auto empty = std::make_shared<ComplexObject>();
    double squared = 42.0;
    const dvec3 answer = empty->FindClosestPoint({0, 0, 0}, squared);
    EXPECT_EQ(answer, dvec3(3.4028234663852886e38));
    EXPECT_EQ(squared, 42.0);
}

TEST(MeshDistance, OpenSurfaceLimitIsStrict) {
    auto square = OpenSquare();
    ASSERT_FALSE(square->IsClosed());
    EXPECT_TRUE(square->IsWithinDistance({5, 5, 1.9}, 4.0));
    EXPECT_FALSE(square->IsWithinDistance({5, 5, 2.0}, 4.0));
}

TEST(MeshDistance, ClosedSurfaceCountsOnlyInsidePoints) {
    auto cube = UnitCube();
    EXPECT_TRUE(cube->IsWithinDistance({0.5, 0.5, 0.5}, 0.0));
    EXPECT_FALSE(cube->IsWithinDistance({1.1, 0.5, 0.5}, 100.0));
    EXPECT_FALSE(std::make_shared<ComplexObject>()->IsWithinDistance({0, 0, 0}, 100.0));
}

TEST(MeshSegment, HitNearestTheStartWithItsParameter) {
    glm::dvec3 x;
    double t = -1.0;
    ASSERT_TRUE(UnitCube()->IntersectWithLine({-1, 0.5, 0.5}, {3, 0.5, 0.5}, x, t));
    EXPECT_NEAR(x.x, 0.0, 1e-6);
    EXPECT_NEAR(t, 0.25, 1e-6);
    EXPECT_FALSE(UnitCube()->IntersectWithLine({-1, 2, 2}, {3, 2, 2}, x, t));
    EXPECT_FALSE(std::make_shared<ComplexObject>()->IntersectWithLine({-1, 0, 0}, {1, 0, 0}, x, t));
}

TEST(MeshEdgeList, KeepsTheMeshsOwnIdsForCoincidentPoints) {
    // Two triangles sharing an edge by position only: points 3 and 4 repeat 1 and 2.
    auto mesh = std::make_shared<ComplexObject>(
        meshtest::Polygons({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {3, 5, 4}}),
        false);
    EXPECT_FALSE(mesh->HasEdgeList());
    mesh->BuildEdgeList();
    ASSERT_TRUE(mesh->HasEdgeList());
    const std::vector<std::array<std::int64_t, 2>> expected = {{0, 1}, {1, 2}, {2, 0}, {3, 5}, {5, 4}, {4, 3}};
    EXPECT_EQ(mesh->GetEdgeIds(), expected);
}

TEST(MeshEdgeList, SharedEdgesAppearOnce) {
    auto cube = UnitCube();
    cube->BuildEdgeList();
    // 12 box edges and one diagonal on each of the 6 faces.
    const auto edges = cube->GetEdgeIds();
    EXPECT_EQ(edges.size(), 18u);
    std::set<std::pair<std::int64_t, std::int64_t>> unique;
    for (const auto& e : edges) unique.insert(std::minmax(e[0], e[1]));
    EXPECT_EQ(unique.size(), edges.size());
}

TEST(MeshOverlap, DisjointCubesDoNotIntersect) {
    EXPECT_FALSE(UnitCube()->Intersects(Cube({2, 2, 2}, {3, 3, 3})));
}

TEST(MeshOverlap, CubeInsideACubeIntersectsWithoutCrossingEdges) {
    auto outer = Cube({0, 0, 0}, {10, 10, 10});
    auto inner = Cube({4, 4, 4}, {5, 5, 5});
    EXPECT_TRUE(outer->Intersects(inner));
    EXPECT_TRUE(inner->Intersects(outer));
    EXPECT_TRUE(outer->HasEdgeList() && inner->HasEdgeList());
}

TEST(MeshOverlap, CrossingCubesIntersect) {
    EXPECT_TRUE(UnitCube()->Intersects(Cube({0.5, 0.5, -1}, {0.7, 0.7, 2})));
    EXPECT_FALSE(UnitCube()->Intersects(nullptr));
}

// Each comparison takes one object's lock at a time: two threads comparing
// A with B and B with A at once finish.
TEST(MeshOverlap, OppositeComparisonsOnTwoThreadsDoNotDeadlock) {
    auto a = Cube({0, 0, 0}, {2, 2, 2});
    auto b = Cube({1, 1, 1}, {3, 3, 3});
    int hitsAB = 0, hitsBA = 0;
    std::thread first([&] {
        for (int i = 0; i < 50; ++i) hitsAB += a->Intersects(b) + a->ClassifyOverlap(b, {1, 0, 0, -1.5}).positiveSide;
    });
    std::thread second([&] {
        for (int i = 0; i < 50; ++i) hitsBA += b->Intersects(a) + b->ClassifyOverlap(a, {1, 0, 0, -1.5}).positiveSide;
    });
    first.join();
    second.join();
    EXPECT_EQ(hitsAB, 100);
    EXPECT_EQ(hitsBA, 100);
}

struct OverlapCase {
    const char* name;
    dvec3 lo, hi;  // the second cube, against the unit cube
    bool negativeSide, positiveSide;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class OverlapSides : public testing::TestWithParam<OverlapCase> {};

// The plane x = 0.5 (value x - 0.5): the unit cube spans both sides of it.
TEST_P(OverlapSides, ClassifiesWhereTheCubesMeet) {
    const OverlapCase& c = GetParam();
    const auto sides = UnitCube()->ClassifyOverlap(Cube(c.lo, c.hi), {1.0, 0.0, 0.0, -0.5});
    EXPECT_EQ(sides.negativeSide, c.negativeSide);
    EXPECT_EQ(sides.positiveSide, c.positiveSide);
}

INSTANTIATE_TEST_SUITE_P(
    Cubes, OverlapSides,
    testing::Values(OverlapCase{"PositiveSideOnly", {0.7, 0.2, 0.2}, {1.5, 0.8, 0.8}, false, true},
                    OverlapCase{"AcrossThePlane", {0.3, 0.2, 0.2}, {1.5, 0.8, 0.8}, true, true},
                    OverlapCase{"NegativeSideOnly", {-0.5, 0.2, 0.2}, {0.3, 0.8, 0.8}, true, false},
                    OverlapCase{"InsideOnThePositiveSide", {0.6, 0.2, 0.2}, {0.9, 0.8, 0.8}, false, true},
                    OverlapCase{"Apart", {3, 3, 3}, {4, 4, 4}, false, false}),
    [](const testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

// The open square (z = 0) asked about the closed cube is answered as the cube
// asked about the square: the square's edges are tested against the cube.
// Its diagonal, walked from (10, 10) to (0, 0), first meets the cube at
// (3, 3, 0), on the positive side of x = 2; no other edge reaches the cube.
// Unswapped, the cube's vertical edges would cross the square at x = 1 and
// x = 3 and report both sides.
TEST(MeshOverlap, OpenObjectAgainstAClosedOneSwapsRoles) {
    auto square = OpenSquare();
    auto cube = Cube({1, 1, -1}, {3, 3, 1});
    const auto sides = square->ClassifyOverlap(cube, {1.0, 0.0, 0.0, -2.0});
    EXPECT_FALSE(sides.negativeSide);
    EXPECT_TRUE(sides.positiveSide);
}

struct PlaneCase {
    const char* name;
    dvec3 lo, hi;
    bool crosses;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const PlaneCase& c, std::ostream* os) { *os << c.name; }

class CrossSection : public testing::TestWithParam<PlaneCase> {};

TEST_P(CrossSection, BoxStraddlesThePlane) {
    CrossSectionPlane plane;
    plane.position = {0.0, 0.0, 5.0, 1.0};
    plane.normal = {0.0, 0.0, 1.0, 0.0};
    SetCrossSectionPlane(plane);
    EXPECT_EQ(Cube(GetParam().lo, GetParam().hi)->CrossesPlane(), GetParam().crosses);
}

INSTANTIATE_TEST_SUITE_P(Boxes, CrossSection,
                         testing::Values(PlaneCase{"Below", {0, 0, 0}, {1, 1, 4}, false},
                                         PlaneCase{"Above", {0, 0, 6}, {1, 1, 7}, false},
                                         PlaneCase{"Cut", {0, 0, 4}, {1, 1, 6}, true},
                                         PlaneCase{"TouchingWithAFace", {0, 0, 5}, {1, 1, 6}, true}),
                         [](const testing::TestParamInfo<PlaneCase>& info) { return std::string(info.param.name); });

TEST(CrossSectionPlaneTest, AlignmentCarriesTheBoxBeforeTheTest) {
    CrossSectionPlane plane;
    plane.position = {0.0, 0.0, 5.0, 1.0};
    plane.normal = {0.0, 0.0, 1.0, 0.0};
    plane.alignment = glm::translate(glm::dmat4(1.0), dvec3(0.0, 0.0, 4.5));
    SetCrossSectionPlane(plane);
    EXPECT_TRUE(Cube({0, 0, 0}, {1, 1, 1})->CrossesPlane());
    SetCrossSectionPlane(CrossSectionPlane{});
}

}  // namespace
