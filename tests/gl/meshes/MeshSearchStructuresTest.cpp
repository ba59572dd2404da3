// The work a mesh defers or does its own way when it is made: the closedness
// test answers as vtkFeatureEdges does, and the BSP tree and cell locator,
// built at their first query, answer as structures built with the mesh
// would, the tree untouched by segments that pass by the mesh's bounds.
#include <gtest/gtest.h>

#include <vtkCellData.h>
#include <vtkDataSetAttributes.h>
#include <vtkModifiedBSPTree.h>
#include <vtkObjectFactory.h>
#include <vtkStaticCellLocator.h>
#include <vtkUnsignedCharArray.h>

#include <glm/vec3.hpp>

#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "gl/meshes/BoundaryEdges.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/MeshTestSupport.h"

namespace {

using glm::dvec3;

// Expected answer for one mesh, shared by the filter and the direct test. The mesh is held as a
// function, so it is built when the case runs and a case may edit its own mesh freely.
struct BoundaryCase {
    std::string name;
    std::function<vtkSmartPointer<vtkPolyData>()> make;
    bool open;
};

// GoogleTest finds this by argument type, so it has to stay in the same namespace as BoundaryCase.
void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.name; }

// Gives every cell the same ghost value, changing the passed mesh in place and returning it. The
// array gets one tuple per cell present now, so cells must be added before this call. With 0
// nothing is marked and a box without its top stays open; with DUPLICATECELL on all cells no
// boundary is expected.
vtkSmartPointer<vtkPolyData> WithGhostCells(vtkSmartPointer<vtkPolyData> mesh, unsigned char ghost) {
    auto ghosts = vtkSmartPointer<vtkUnsignedCharArray>::New();
    ghosts->SetName(vtkDataSetAttributes::GhostArrayName());
    ghosts->SetNumberOfTuples(mesh->GetNumberOfCells());
    ghosts->FillValue(ghost);
    mesh->GetCellData()->AddArray(ghosts);
    return mesh;
}

const BoundaryCase BoundaryCases[] = {
    {"ClosedBox", [] { return meshtest::Box({0, 0, 0}, {1, 1, 1}); }, false},
    {"BoxWithoutTop", [] { return meshtest::Box({0, 0, 0}, {1, 1, 1}, true); }, true},
    {"Sphere", [] { return meshtest::Sphere(2.0, 24); }, false},
    {"OneTriangle", [] { return meshtest::Polygons({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}); }, true},
    {"QuadAndItsTwin",
     [] { return meshtest::Polygons({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}, {3, 2, 1, 0}}); },
     false},
    {"Tetrahedron",
     [] {
         // Each of the six edges lies in exactly two faces, for example 0-1 in the first and
         // second, so nothing is left open.
         return meshtest::Polygons({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                   {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
     },
     false},
    {"FinOnAnEdge",
     [] {
         // Edge 0-1 is held by three triangles. The other six edges, such as 1-2 and 0-4, belong
         // to one triangle each, and these make the mesh open.
         return meshtest::Polygons({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}},
                                   {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}});
     },
     true},
    // A polygon holding both ends of another's edge, not as an edge of its
    // own, still counts as sharing it.
    {"EndsHeldAcrossAQuad",
     [] {
         // Both quads run 0-3-1-2, so 0 and 1 are opposite corners there and only the triangle has
         // 0-1 as an edge. Every other edge is shared by the two quads, which leaves 0-1 to decide
         // the answer.
         return meshtest::Polygons({{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}},
                                   {{0, 1, 2}, {0, 3, 1, 2}, {2, 1, 3, 0}});
     },
     false},
    {"RepeatedIdWhoseOwnPointIsShared",
     [] {
         // The added triangle has an edge from point 0 to itself. Box faces also use point 0, so
         // that edge counts as shared.
         auto box = meshtest::Box({0, 0, 0}, {1, 1, 1});
         const vtkIdType repeated[3] = {0, 0, 1};
         box->GetPolys()->InsertNextCell(3, repeated);
         return box;
     },
     false},
    {"RepeatedIdAlone",
     [] {
         auto box = meshtest::Box({0, 0, 0}, {1, 1, 1});
         box->GetPoints()->InsertNextPoint(5, 5, 5);
         // Id 8 is the point just inserted after the box's eight corners. No other polygon uses
         // it, so the edges 8-8 and 8-0 have no neighbour and the mesh counts as open.
         const vtkIdType repeated[3] = {8, 8, 0};
         box->GetPolys()->InsertNextCell(3, repeated);
         return box;
     },
     true},
    {"NoPolygons", [] { return vtkSmartPointer<vtkPolyData>::New(); }, false},
    {"GhostBoxWithoutTop", [] { return WithGhostCells(meshtest::Box({0, 0, 0}, {1, 1, 1}, true), 0); }, true},
    {"DuplicateGhostsWithoutTop",
     [] { return WithGhostCells(meshtest::Box({0, 0, 0}, {1, 1, 1}, true), vtkDataSetAttributes::DUPLICATECELL); },
     false},
};

class BoundaryEdgesTest : public testing::TestWithParam<BoundaryCase> {};

// Both functions are held to the stated answer, not just to each other, so a failure shows which
// one departs from it.
TEST_P(BoundaryEdgesTest, AnswersAsTheFeatureEdgesFilter) {
    const vtkSmartPointer<vtkPolyData> mesh = GetParam().make();
    EXPECT_EQ(HasBoundaryEdgesByFilter(mesh), GetParam().open);
    EXPECT_EQ(HasBoundaryEdges(mesh), GetParam().open);
}

INSTANTIATE_TEST_SUITE_P(Meshes, BoundaryEdgesTest, testing::ValuesIn(BoundaryCases),
                         [](const testing::TestParamInfo<BoundaryCase>& info) { return info.param.name; });

TEST(BoundaryEdges, ObjectsTakeTheirClosednessFromTheTest) {
    EXPECT_TRUE(std::make_shared<ComplexObject>(meshtest::Box({0, 0, 0}, {1, 1, 1}), false)->IsClosed());
    EXPECT_FALSE(std::make_shared<ComplexObject>(meshtest::Box({0, 0, 0}, {1, 1, 1}, true), false)->IsClosed());
}

// A BSP tree that counts the cells it tests a segment against.
class CountingTree : public vtkModifiedBSPTree {
public:
    static CountingTree* New();
    vtkTypeMacro(CountingTree, vtkModifiedBSPTree);
    // Runs on over successive queries; the caller sets it to zero before the query it wants to
    // measure.
    long cellTests = 0;
    // Null until the tree is built. The pointer leads into the root node, so it must not be used
    // after the tree is rebuilt or released.
    const double* RootBounds() const { return mRoot ? mRoot->Bounds : nullptr; }

protected:
    // Counts, then forwards unchanged, so the answers stay those of the plain tree. A count of
    // zero after a query means that the search ended before reaching a single cell.
    int IntersectCellInternal(vtkIdType cell, const double p1[3], const double p2[3], const double tol, double& t,
                              double ipt[3], double pcoords[3], int& subId) override {
        ++cellTests;
        return vtkModifiedBSPTree::IntersectCellInternal(cell, p1, p2, tol, t, ipt, pcoords, subId);
    }
};
vtkStandardNewMacro(CountingTree);

// The tree the object built with its mesh before it deferred it.
vtkSmartPointer<CountingTree> TreeBuiltAtOnce(vtkPolyData* mesh) {
    auto tree = vtkSmartPointer<CountingTree>::New();
    tree->SetDataSet(mesh);
    tree->AutomaticOff();
    // With lazy evaluation on, the build could wait for a query, but RootBounds() is read without
    // one.
    tree->LazyEvaluationOff();
    tree->BuildLocator();
    return tree;
}

// Segments through and about the box of the mesh: random ones, and ones
// that pass just outside a face of the box.
std::vector<std::array<dvec3, 2>> SegmentsAbout(vtkPolyData* mesh, unsigned seed) {
    double b[6];
    mesh->GetBounds(b);
    const dvec3 lo(b[0], b[2], b[4]), hi(b[1], b[3], b[5]);
    const dvec3 size = hi - lo;
    std::mt19937 random(seed);
    // Fractions of the box size from -0.5 to 1.5 cover the box and half its size beyond each side:
    // for an extent of 0 to 2, coordinates from -1 to 3.
    std::uniform_real_distribution<double> unit(-0.5, 1.5);
    const auto around = [&] { return lo + size * dvec3(unit(random), unit(random), unit(random)); };
    std::vector<std::array<dvec3, 2>> segments;
    for (int i = 0; i < 200; ++i) segments.push_back({around(), around()});
    for (int axis = 0; axis < 3; ++axis) {
        // The added 1 keeps the gap from vanishing with a tiny mesh. For an extent of 0 to 2 the
        // planes lie at -3e-9 and 2 + 3e-9.
        for (const double face : {lo[axis] - 1e-9 * (1.0 + size[axis]), hi[axis] + 1e-9 * (1.0 + size[axis])}) {
            dvec3 a = around(), c = around();
            // Both ends get the same coordinate, so the whole segment runs parallel to the face
            // and cannot enter the box.
            a[axis] = c[axis] = face;
            segments.push_back({a, c});
        }
    }
    return segments;
}

// Compares the object with a tree and a locator built here from the same mesh. Results are
// compared exactly, without a tolerance, so a difference in how the structures are built or
// queried can fail the test.
void ExpectDeferredSearchesAnswerAsAtOnce(const ComplexObject::Pointer& object, unsigned seed) {
    vtkPolyData* mesh = object->GetMesh();
    const vtkSmartPointer<CountingTree> tree = TreeBuiltAtOnce(mesh);
    auto locator = vtkSmartPointer<vtkStaticCellLocator>::New();
    locator->SetDataSet(mesh);
    locator->BuildLocator();
    int hits = 0, passedBy = 0;
    for (const auto& [a, b] : SegmentsAbout(mesh, seed)) {
        double p0[3] = {a.x, a.y, a.z}, p1[3] = {b.x, b.y, b.z}, x[3], pcoords[3], t = 0.0;
        int subId = 0;
        tree->cellTests = 0;
        const bool expected = tree->IntersectWithLine(p0, p1, 0.001, t, x, pcoords, subId) != 0;
        // Adds one for a segment that the tree dismissed without testing a cell, the kind that can
        // be answered without a tree.
        passedBy += tree->cellTests == 0;
        dvec3 hit;
        double along = -1.0;
        ASSERT_EQ(object->IntersectWithLine(a, b, hit, along), expected);
        if (!expected) continue;
        ++hits;
        EXPECT_EQ(along, t);
        EXPECT_EQ(hit, dvec3(x[0], x[1], x[2]));
    }
    // These minimums keep the loop from succeeding with too few hits or too few segments that pass
    // by.
    EXPECT_GT(hits, 10);
    EXPECT_GT(passedBy, 10);
    // Only the first end of each segment serves as a query point; the changed seed gives points
    // other than those above.
    for (const auto& [a, b] : SegmentsAbout(mesh, seed + 1)) {
        double p[3] = {a.x, a.y, a.z}, closest[3], squared = 0.0;
        vtkIdType cell = -1;
        int subId = 0;
        locator->FindClosestPoint(p, closest, cell, subId, squared);
        double found = -1.0;
        const dvec3 answer = object->FindClosestPoint(a, found);
        // The object answers such a point with itself at distance zero, while the locator gives a
        // point on the surface. For an open mesh no point is skipped.
        if (object->IsClosed() && object->IsInside(a)) continue;  // its own closest point
        EXPECT_EQ(answer, dvec3(closest[0], closest[1], closest[2]));
        EXPECT_EQ(found, squared);
    }
}

TEST(DeferredSearchStructures, AnswerAsStructuresBuiltWithTheMesh) {
    ExpectDeferredSearchesAnswerAsAtOnce(std::make_shared<ComplexObject>(meshtest::Sphere(3.0, 30), false), 7);
    ExpectDeferredSearchesAnswerAsAtOnce(std::make_shared<ComplexObject>(meshtest::Box({0, 0, 0}, {2, 1, 1}, true), false), 8);
    // The radius equals the 0.001 tolerance of the line queries, so this covers a mesh no larger
    // than the tolerance's own scale.
    ExpectDeferredSearchesAnswerAsAtOnce(std::make_shared<ComplexObject>(meshtest::Sphere(0.001, 12), false), 9);
}

TEST(DeferredSearchStructures, TheTreeOfAMeshIsRootedInItsBounds) {
    // What lets a segment that passes by the bounds go without the tree.
    for (const double radius : {0.001, 1.0, 300.0}) {
        const auto object = std::make_shared<ComplexObject>(meshtest::Sphere(radius, 16), false);
        const vtkSmartPointer<CountingTree> tree = TreeBuiltAtOnce(object->GetMesh());
        const double* root = tree->RootBounds();
        ASSERT_NE(root, nullptr);
        double bounds[6];
        object->GetBounds().GetBounds(bounds);
        // Exact equality matters: if the root reached beyond the bounds, a segment dismissed by
        // the bounds might still have found a cell in the tree.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(root[i], bounds[i]) << radius << " " << i;
    }
}

TEST(DeferredSearchStructures, AClearedObjectAnswersNothing) {
    auto object = std::make_shared<ComplexObject>(meshtest::Box({0, 0, 0}, {1, 1, 1}), false);
    // No query comes before this, so the first one after it must not build its structures from the
    // old mesh.
    object->Clear();
    dvec3 hit;
    // The 5 is a marker: it must survive the closest point query, which leaves the distance alone
    // when it has no point to give.
    double t = 0.0, squared = 5.0;
    // Before clearing, this segment would have entered the box at x = 0, a third of the way along.
    EXPECT_FALSE(object->IntersectWithLine({-1, 0.5, 0.5}, {2, 0.5, 0.5}, hit, t));
    EXPECT_EQ(object->FindClosestPoint({2, 0.5, 0.5}, squared), dvec3(ComplexObject::NoClosestPoint));
    EXPECT_EQ(squared, 5.0);
    EXPECT_FALSE(object->IsInside({0.5, 0.5, 0.5}));
}

}  // namespace
