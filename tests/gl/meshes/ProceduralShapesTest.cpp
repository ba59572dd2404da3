// Procedural tool shapes: their strips, their geometry as mesh objects, and
// the sphere's argument checks.
#include <gtest/gtest.h>

#include <vtkBoundingBox.h>
#include <vtkCellArray.h>
#include <vtkFeatureEdges.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <random>
#include <string>

#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/MeshTestSupport.h"
#include "gl/meshes/ShapeStrips.h"
#include "support/LogCapture.h"

namespace {

glm::dvec3 PointOf(vtkPolyData* polyData, vtkIdType id) {
    double p[3];
    polyData->GetPoint(id, p);
    return glm::dvec3(p[0], p[1], p[2]);
}

// Walks the object's points as packed float triples, so the pointer moves on by three per point.
// The ASSERT leaves only this helper when the data pointer is null: the calling test carries on,
// with the failure recorded. An object with no points passes without `check` ever being called.
template <class Check>
void ForEachPoint(const ComplexObject& object, Check check) {
    const float* p = object.GetPointData();
    ASSERT_NE(p, nullptr);
    for (std::int64_t i = 0; i < object.GetPointCount(); ++i, p += 3) check(glm::dvec3(p[0], p[1], p[2]));
}

// Projects p onto the line through a and b and clamps the parameter to 0..1, so beyond an end the
// distance is taken to that end. For a = (0, 0, 0), b = (0, 6, 0) and p = (0, 7.5, 0), t is 45 /
// 36 = 1.25, clamped to 1, and the distance is 1.5. The ends must differ, or the division is 0 /
// 0.
double DistanceToSegment(const glm::dvec3& p, const glm::dvec3& a, const glm::dvec3& b) {
    const double t = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0, 1.0);
    return glm::distance(p, a + t * (b - a));
}

// Edges of one triangle only, counted by VTK on the object's merged mesh.
vtkIdType BoundaryEdgeCount(const ComplexObject& object) {
    auto edges = vtkSmartPointer<vtkFeatureEdges>::New();
    edges->SetInputData(object.GetMesh());
    // The filter can emit four kinds of edge into the same output. The three others are switched
    // off so that the line count holds boundary edges alone.
    edges->BoundaryEdgesOn();
    edges->FeatureEdgesOff();
    edges->NonManifoldEdgesOff();
    edges->ManifoldEdgesOff();
    edges->Update();
    return edges->GetOutput()->GetNumberOfLines();
}

constexpr double Pi = 3.14159265358979;

// The index counts among the strips only, from 0. A strip of n ids stands for n - 2 triangles,
// each made of three ids in a row.
std::vector<vtkIdType> StripIds(vtkPolyData* polyData, vtkIdType strip) {
    auto ids = vtkSmartPointer<vtkIdList>::New();
    polyData->GetStrips()->GetCellAtId(strip, ids);
    return std::vector<vtkIdType>(ids->begin(), ids->end());
}

}  // namespace

TEST(ShapeStrips, PointAndStripCountsOfEachShape) {
    const glm::dvec3 c(1, 2, 3), t(1, 2, 8);
    struct Case {
        const char* name;
        vtkSmartPointer<vtkPolyData> strips;
        vtkIdType points;
        vtkIdType stripCount;
        vtkIdType stripLength;
    };
    // Columns: name, strips, points, number of strips, ids in the first strip. A band of 36 steps
    // has 36 pairs of ids plus its first pair again, 74 in all, and owns both its rings, 72
    // points; 18 such bands give the hemisphere's 1296. The cylinder takes 12 steps: 24 points and
    // 26 ids. The disc's 37 ring ids have the centre between them, 37 + 36 = 73.
    const Case cases[] = {
        {"hemisphere", ShapeStrips::Hemisphere(c, t, 2.0), 1296, 18, 74},
        {"disc", ShapeStrips::Disc(c, t, 2.0), 38, 1, 73},
        {"sphere 36 x 36", ShapeStrips::Sphere(c, 2.0, 36, 36), 36 * 72, 36, 74},
        {"sphere 12 x 12", ShapeStrips::Sphere(c, 2.0, 12, 12), 12 * 24, 12, 26},
        // 25-degree bands from -90: the eighth starts at 85 and ends at 110.
        {"sphere 7 stacks", ShapeStrips::Sphere(c, 2.0, 36, 7), 8 * 72, 8, 74},
        {"cylinder", ShapeStrips::Cylinder(c, t, 2.0), 24, 1, 26},
        // Cap at t, tube, cap at c: the tube's strip is the nineteenth.
        {"capsule", ShapeStrips::Capsule(c, t, 2.0), 2 * 1296 + 72, 37, 74},
    };
    for (const Case& shape : cases) {
        SCOPED_TRACE(shape.name);
        EXPECT_EQ(shape.strips->GetPoints()->GetDataType(), VTK_FLOAT);
        EXPECT_EQ(shape.strips->GetNumberOfPoints(), shape.points);
        // Must stop here on a mismatch, because StripIds below reads strip 0. Stopping also skips
        // the shapes that follow in the table.
        ASSERT_EQ(shape.strips->GetNumberOfStrips(), shape.stripCount);
        const std::vector<vtkIdType> ids = StripIds(shape.strips, 0);
        EXPECT_EQ(static_cast<vtkIdType>(ids.size()), shape.stripLength);
    }
}

TEST(ShapeStrips, BandsAreClosedByTheirFirstPair) {
    auto hemisphere = ShapeStrips::Hemisphere({0, 0, 0}, {0, 0, -1}, 1.0);
    const std::vector<vtkIdType> second = StripIds(hemisphere, 1);
    EXPECT_EQ(second[0], 72);
    EXPECT_EQ(second[72], second[0]);
    EXPECT_EQ(second[73], second[1]);
}

TEST(ShapeStrips, DiscIsACentreAndARepeatedRing) {
    const glm::dvec3 c(1, 2, 3);
    auto disc = ShapeStrips::Disc(c, {4, 2, 3}, 2.0);
    EXPECT_EQ(PointOf(disc, 0), c);
    for (vtkIdType i = 1; i <= 37; ++i) {
        EXPECT_NEAR(glm::distance(PointOf(disc, i), c), 2.0, 1e-5) << i;
        // Perpendicular to the x axis, the direction from the facing point.
        EXPECT_NEAR(PointOf(disc, i).x, 1.0, 1e-5) << i;
    }
    // The circle closes by position, not by id: point 37 is a second point at the place of point
    // 1.
    EXPECT_NEAR(glm::distance(PointOf(disc, 37), PointOf(disc, 1)), 0.0, 1e-6);
    const std::vector<vtkIdType> ids = StripIds(disc, 0);
    // Ring and centre ids alternate, so every second triangle of the strip, such as (0, 2, 0), has
    // the centre twice and no area. The 73 ids make 71 triangles, of which 36 are real wedges.
    EXPECT_EQ((std::vector<vtkIdType>(ids.begin(), ids.begin() + 5)), (std::vector<vtkIdType>{1, 0, 2, 0, 3}));
    EXPECT_EQ(ids.back(), 37);
}

TEST(ProceduralShapes, CylinderIsATubeAroundItsAxis) {
    auto tube = ComplexObject::MakeCylinder({0, 0, 0}, {0, 0, 10}, 1.0);
    EXPECT_EQ(tube->GetPointCount(), 24);
    int bottom = 0, top = 0;
    ForEachPoint(*tube, [&](const glm::dvec3& p) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-6);
        bottom += std::abs(p.z) < 1e-6;
        top += std::abs(p.z - 10.0) < 1e-6;
    });
    // Twelve and twelve make up all 24 points, so none lies between the ends. The 24 polygons
    // below are two triangles for each of the twelve sides, with none left for lids.
    EXPECT_EQ(bottom, 12);
    EXPECT_EQ(top, 12);
    EXPECT_EQ(tube->GetMesh()->GetNumberOfPolys(), 24);
}

TEST(ProceduralShapes, HemispherePoleLiesTowardsTheTargetPoint) {
    const glm::dvec3 c(1, 2, 3), t(4, 6, 3);
    // The direction is (3, 4, 0) / 5 = (0.6, 0.8, 0), which puts the pole at (2.2, 4.6, 3). Rim
    // points have a dot product of 0 up to float rounding, hence the small negative bound in the
    // loop.
    const glm::dvec3 towards = glm::normalize(t - c);
    auto cap = ComplexObject::MakeHemisphere(c, t, 2.0);
    double farthest = -1e9;
    ForEachPoint(*cap, [&](const glm::dvec3& p) {
        EXPECT_NEAR(glm::distance(p, c), 2.0, 1e-5);
        EXPECT_GT(glm::dot(p - c, towards), -1e-5);
        farthest = std::max(farthest, glm::dot(p - c, towards));
    });
    EXPECT_NEAR(farthest, 2.0, 1e-5);
}

TEST(ProceduralShapes, SphereCoversBothPoles) {
    const glm::dvec3 c(-1, 0, 2);
    auto sphere = ComplexObject::MakeSphere(c, 3.0f, 36, 36);
    ASSERT_TRUE(sphere->HasMesh());
    const vtkBoundingBox bounds = sphere->GetBounds();
    // Bounds run xmin, xmax, ymin, ymax, zmin, zmax, so 4 and 5 are the z range: 2 - 3 = -1 and 2
    // + 3 = 5.
    EXPECT_NEAR(bounds.GetBound(4), -1.0, 1e-5);
    EXPECT_NEAR(bounds.GetBound(5), 5.0, 1e-5);
    ForEachPoint(*sphere, [&](const glm::dvec3& p) { EXPECT_NEAR(glm::distance(p, c), 3.0, 1e-5); });
    // Flat facets between points on the sphere enclose a little less than the round volume of
    // about 113.1; 2 % allows a difference of about 2.26.
    EXPECT_NEAR(sphere->GetVolume(), 4.0 / 3.0 * Pi * 27.0, 0.02 * 4.0 / 3.0 * Pi * 27.0);
}

TEST(ProceduralShapes, SphereRejectsStepCountsOutOfRange) {
    struct Case {
        unsigned slices, stacks;
    };
    // Zero in either place and in both, then one step past each upper limit with the other count
    // valid.
    for (Case bad : {Case{0, 36}, Case{36, 0}, Case{0, 0}, Case{361, 36}, Case{36, 181}}) {
        SCOPED_TRACE(std::to_string(bad.slices) + " x " + std::to_string(bad.stacks));
        // A new capture for each pass, so the single line expected below belongs to this case
        // alone.
        testsupport::LogCapture log;
        auto sphere = ComplexObject::MakeSphere({0, 0, 0}, 1.0f, bad.slices, bad.stacks);
        // A refused shape is still an object, only one without mesh or points, so callers get no
        // null pointer.
        ASSERT_NE(sphere, nullptr);
        EXPECT_FALSE(sphere->HasMesh());
        EXPECT_EQ(sphere->GetPointCount(), 0);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(meshtest::CountErrorLines(log.Lines(), "ComplexObject::MakeSphere slices " +
                                                             std::to_string(bad.slices) + " and stacks " +
                                                             std::to_string(bad.stacks) +
                                                             " must lie in 1..360 and 1..180"),
                  1)
            << log.Lines()[0];
    }
    // Both ends of the allowed ranges must pass without a log line. For 1 x 1 only that silence is
    // checked, not that a mesh results.
    testsupport::LogCapture log;
    ComplexObject::MakeSphere({0, 0, 0}, 1.0f, 1, 1);
    EXPECT_TRUE(ComplexObject::MakeSphere({0, 0, 0}, 1.0f, 360, 180)->HasMesh());
    EXPECT_TRUE(log.Lines().empty());
}

TEST(ProceduralShapes, CapsuleCapsReachBeyondBothEnds) {
    const glm::dvec3 a(0, 0, 0), b(0, 6, 0);
    auto capsule = ComplexObject::MakeCapsule(a, b, 1.5);
    const vtkBoundingBox bounds = capsule->GetBounds();
    // Bounds 2 and 3 are the y range: each cap adds the radius, 0 - 1.5 and 6 + 1.5.
    EXPECT_NEAR(bounds.GetBound(2), -1.5, 1e-5);
    EXPECT_NEAR(bounds.GetBound(3), 7.5, 1e-5);
    ForEachPoint(*capsule, [&](const glm::dvec3& p) { EXPECT_NEAR(DistanceToSegment(p, a, b), 1.5, 1e-5); });
}

struct CapsuleCase {
    const char* name;
    glm::dvec3 a, b;
    double radius;
};

// At the origin along an axis, as the drill tool's tests place it; and
// along an oblique axis far from the origin, as in a patient's scene.
const CapsuleCase Capsules[] = {
    {"along y at the origin", {0, 0, 0}, {0, 6, 0}, 1.5},
    {"oblique", {-40.5, 120.25, 310.0}, {-12.0, 131.0, 290.5}, 4.0},
};

TEST(ProceduralShapes, CapsuleIsOneClosedSurface) {
    for (const CapsuleCase& shape : Capsules) {
        SCOPED_TRACE(shape.name);
        auto capsule = ComplexObject::MakeCapsule(shape.a, shape.b, shape.radius);
        ASSERT_TRUE(capsule->HasMesh());
        EXPECT_EQ(BoundaryEdgeCount(*capsule), 0);
        // Two caps of 18 rings of 36 points and a pole each; the tube adds none.
        EXPECT_EQ(capsule->GetPointCount(), 2 * (18 * 36 + 1));
        const double length = glm::distance(shape.a, shape.b), r = shape.radius;
        // The tube's volume plus one whole sphere for the two caps. For the first case that is
        // about 42.4 + 14.1 = 56.5.
        const double solid = Pi * r * r * length + 4.0 / 3.0 * Pi * r * r * r;
        EXPECT_NEAR(capsule->GetVolume(), solid, 0.02 * solid);
    }
}

TEST(ProceduralShapes, CapsuleInsideTestAgreesWithTheSolidCapsule) {
    for (const CapsuleCase& shape : Capsules) {
        SCOPED_TRACE(shape.name);
        auto capsule = ComplexObject::MakeCapsule(shape.a, shape.b, shape.radius);
        // The facets lie within 0.5 % of the radius inside the round surface;
        // points nearer to it than this band may fall either way.
        const double band = 0.01 * shape.radius;
        // The box reaches half a radius past the capsule on every side, so the samples include
        // points outside it even beyond its caps.
        const glm::dvec3 low = glm::min(shape.a, shape.b) - 1.5 * shape.radius;
        const glm::dvec3 high = glm::max(shape.a, shape.b) + 1.5 * shape.radius;
        // A fixed seed, so that a failure can be repeated with the same points.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(low.x, high.x), y(low.y, high.y), z(low.z, high.z);
        int tested = 0, inside = 0, disagreements = 0;
        for (int i = 0; i < 20000; ++i) {
            const glm::dvec3 p(x(random), y(random), z(random));
            const double distance = DistanceToSegment(p, shape.a, shape.b);
            if (std::abs(distance - shape.radius) < band) continue;
            ++tested;
            inside += distance < shape.radius;
            if (capsule->IsInside(p) != (distance < shape.radius)) {
                // Lists the first five disagreements only; the rest are counted and show in the
                // total below.
                if (++disagreements <= 5) ADD_FAILURE() << "(" << p.x << ", " << p.y << ", " << p.z << ")";
            }
        }
        EXPECT_EQ(disagreements, 0) << "of " << tested << " points, " << inside << " inside";
        // Both answers are put to the test, each many times.
        EXPECT_GT(inside, 1000);
        EXPECT_GT(tested - inside, 1000);
    }
}

TEST(ProceduralShapes, SpherePolesAreClosed) {
    for (const glm::dvec3& c : {glm::dvec3(0, 0, 0), glm::dvec3(-1, 0, 2)}) {
        // Both counts divide 180 degrees evenly, into bands of 5 and 15, so the last band ends at
        // the pole.
        for (unsigned stacks : {36u, 12u}) {
            SCOPED_TRACE(std::to_string(stacks) + " stacks at (" + std::to_string(c.x) + ", " +
                         std::to_string(c.y) + ", " + std::to_string(c.z) + ")");
            EXPECT_EQ(BoundaryEdgeCount(*ComplexObject::MakeSphere(c, 3.0f, 36, stacks)), 0);
        }
    }
    // A cap's only boundary is its rim.
    EXPECT_EQ(BoundaryEdgeCount(*ComplexObject::MakeHemisphere({0, 0, 0}, {0, 0, 1}, 1.0)), 36);
}

TEST(ProceduralShapes, CrosshairIsThreeTubesAlongTheAxes) {
    const glm::dvec3 c(5, 5, 5);
    auto cross = ComplexObject::MakeCrosshair(c, 4.0f, 0.5f);
    EXPECT_EQ(cross->GetPointCount(), 3 * 24);
    double bounds[6];
    cross->GetBounds().GetBounds(bounds);
    for (int axis = 0; axis < 3; ++axis) {
        // The size given is measured from the centre to each tip: 5 - 4 = 1 and 5 + 4 = 9.
        EXPECT_NEAR(bounds[2 * axis], 1.0, 1e-5);
        EXPECT_NEAR(bounds[2 * axis + 1], 9.0, 1e-5);
    }
    ForEachPoint(*cross, [&](const glm::dvec3& p) {
        const glm::dvec3 d = p - c;
        // The distance to an axis is the hypotenuse of the two other offsets. The smallest of the
        // three belongs to the tube the point is on, so the test needn't know which tube that is.
        const double nearest = std::min({std::hypot(d.y, d.z), std::hypot(d.x, d.z), std::hypot(d.x, d.y)});
        EXPECT_NEAR(nearest, 0.5, 1e-5);
    });
}

// Holds for the open shapes too: a hemisphere has 36 boundary edges in SpherePolesAreClosed and
// must still answer true, so IsClosed can't be replaced by a count of such edges.
TEST(ProceduralShapes, EveryShapeIsReportedClosed) {
    const glm::dvec3 c(0, 0, 0), t(0, 0, 1);
    for (auto shape : {ComplexObject::MakeHemisphere(c, t, 1), ComplexObject::MakeDisc(c, t, 1),
                       ComplexObject::MakeSphere(c, 1, 12, 12), ComplexObject::MakeCylinder(c, t, 1),
                       ComplexObject::MakeCapsule(c, t, 1), ComplexObject::MakeCrosshair(c, 1, 0.1f)}) {
        EXPECT_TRUE(shape->HasMesh());
        EXPECT_TRUE(shape->IsClosed());
    }
}
