// Outlines triangulated by GLU's tessellator and turned into poly data.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <thread>

#include "gl/meshes/Triangulation.h"
#include "support/LogCapture.h"

namespace {

using glm::dvec3;
const dvec3 Up(0.0, 0.0, 1.0);

// Corners run counter-clockwise seen from +z, matching Up, and the first isn't repeated at the
// end. The offset moves the square along x only.
std::vector<dvec3> Square(double offset = 0.0) {
    return {{offset, 0, 0}, {offset + 1, 0, 0}, {offset + 1, 1, 0}, {offset, 1, 0}};
}

// Summed over all primitives, so the tests don't depend on how the triangles are shared out among
// them.
std::size_t VertexCount(const std::vector<TriangulatedPrimitive>& primitives) {
    std::size_t count = 0;
    for (const auto& primitive : primitives) count += primitive.vertices.size();
    return count;
}

TEST(Triangulation, SquareBecomesTwoIndependentTriangles) {
    const auto primitives = TriangulatePolygon(Square(), Up);
    ASSERT_FALSE(primitives.empty());
    for (const auto& primitive : primitives) {
        EXPECT_EQ(primitive.type, GL_TRIANGLES);
        EXPECT_EQ(primitive.vertices.size() % 3, 0u);
    }
    // Two triangles of three vertices each: the corners on the shared diagonal are listed twice.
    EXPECT_EQ(VertexCount(primitives), 6u);
}

TEST(Triangulation, RepeatedEndPointCountsOnce) {
    std::vector<dvec3> closed = Square();
    closed.push_back(closed.front());
    EXPECT_EQ(VertexCount(TriangulatePolygon(closed, Up)), 6u);
}

TEST(Triangulation, ThreePointsOrFewerGiveNothing) {
    EXPECT_TRUE(TriangulatePolygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, Up).empty());
    // Four entries but three distinct points, the repeated one being the second rather than the
    // first; this must give nothing as well.
    EXPECT_TRUE(TriangulatePolygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}}, Up).empty());
    EXPECT_TRUE(TriangulateOutline({{0, 0, 0}, {1, 0, 0}}, Up).empty());
}

TEST(Triangulation, BowTieYieldsItsCrossingPoint) {
    // The edges (0, 0)-(2, 2) and (2, 0)-(0, 2) cross at (1, 1), which is no input point, so the
    // vertex has to be made during tessellation.
    const auto primitives = TriangulatePolygon({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, Up);
    ASSERT_FALSE(primitives.empty());
    bool crossing = false;
    for (const auto& primitive : primitives)
        for (const dvec3& v : primitive.vertices) crossing = crossing || glm::distance(v, dvec3(1, 1, 0)) < 1e-9;
    EXPECT_TRUE(crossing);
    EXPECT_EQ(VertexCount(primitives), 6u);  // two triangles meeting at the crossing
}

TEST(Triangulation, CoordinateBeyondTheTessellatorsLimitIsLogged) {
    testsupport::LogCapture log;
    const auto primitives = TriangulatePolygon({{0, 0, 0}, {1e151, 0, 0}, {1, 1, 0}, {0, 1, 0}}, Up);
    bool logged = false;
    // The prefix includes the source line of the log call, 41, so moving that call within its file
    // means changing this text.
    for (const std::string& message : log.Messages()) logged = logged || message.starts_with("* 41|tessError 100155 ");
    EXPECT_TRUE(logged);
    (void)primitives;
}

TEST(Triangulation, FourThreadsEachGetTheirOwnOutline) {
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        // `t` is copied because the loop goes on changing it. `wrong` is shared without a lock: it
        // has its full size beforehand and each thread writes only its own element. The squares
        // start at x = 0, 10, 20 and 30, so a vertex from another thread's outline falls outside
        // the range checked.
        threads.emplace_back([t, &wrong] {
            const double offset = 10.0 * t;
            for (int i = 0; i < 200; ++i) {
                const auto primitives = TriangulatePolygon(Square(offset), Up);
                for (const auto& primitive : primitives)
                    for (const dvec3& v : primitive.vertices) wrong[t] += v.x < offset || v.x > offset + 1;
                wrong[t] += VertexCount(primitives) != 6;
            }
        });
    }
    // All threads must be joined before `wrong` is read, and before it goes out of scope.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// Each normal comes from the vertex's neighbours in the whole list. Vertex 3
// starts the second triangle and its neighbours, 2 and 4, are the same
// point: it takes its own triangle's normal rather than NaN.
TEST(TriangulatedPolyData, SixVerticesGiveTwoTrianglesWithPlaneNormals) {
    TriangulatedPrimitive primitive;
    primitive.type = GL_TRIANGLES;
    primitive.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    vtkSmartPointer<vtkPolyData> polyData = primitive.ToPolyData();
    ASSERT_TRUE(polyData);
    EXPECT_EQ(polyData->GetNumberOfPoints(), 6);
    EXPECT_EQ(polyData->GetNumberOfPolys(), 2);
    vtkDataArray* normals = polyData->GetPointData()->GetNormals();
    ASSERT_TRUE(normals);
    ASSERT_EQ(normals->GetNumberOfTuples(), 6);
    for (vtkIdType i = 0; i < 6; ++i) {
        double n[3];
        normals->GetTuple(i, n);
        // Either sign passes: the normal must be perpendicular to the plane, but its side isn't
        // fixed here.
        EXPECT_NEAR(std::abs(n[2]), 1.0, 1e-12) << i;
        EXPECT_NEAR(n[0], 0.0, 1e-12);
        EXPECT_NEAR(n[1], 0.0, 1e-12);
    }
}

TEST(TriangulatedPolyData, SetOfPrimitivesIsAppendedAsTriangles) {
    // An empty set gives a null pointer rather than empty poly data.
    EXPECT_FALSE(PolygonSet::ToPolyData({}));
    const auto primitives = TriangulatePolygon(Square(), Up);
    vtkSmartPointer<vtkPolyData> one = PolygonSet::ToPolyData(primitives);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->GetNumberOfPolys(), 2);

    std::vector<TriangulatedPrimitive> two = primitives;
    const auto other = TriangulatePolygon(Square(5.0), Up);
    // The second square's primitives join the same list, so one call must gather 2 + 2 triangles.
    two.insert(two.end(), other.begin(), other.end());
    vtkSmartPointer<vtkPolyData> joined = PolygonSet::ToPolyData(two);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetNumberOfPolys(), 4);
}

}  // namespace
