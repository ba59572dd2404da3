// The geometric queries of ComplexObject: closest points, inside tests by ray
// parity, segment intersections, overlap of two meshes and the cross-section
// plane test.
#include <vtkIdList.h>
#include <vtkCellArrayIterator.h>
#include <vtkPoints.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <utility>

#include "gl/meshes/ComplexObjectState.h"
#include "gl/meshes/CrossSectionPlane.h"
#include "gl/meshes/RayParityGrid.h"

namespace {

const glm::dvec3 FarLow{-5000000.0, -5000000.0, -5000000.0};
const glm::dvec3 FarHigh{5000000.0, 5000000.0, 5000000.0};
const glm::dvec3 NoPoint{ComplexObject::NoClosestPoint, ComplexObject::NoClosestPoint,
                         ComplexObject::NoClosestPoint};

bool WithinBounds(const vtkBoundingBox& bounds, const glm::dvec3& p) {
    return bounds.IsValid() && bounds.ContainsPoint(p.x, p.y, p.z);
}

double PlaneValue(const glm::dvec4& plane, const glm::dvec3& p) {
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

glm::dvec3 MeshPoint(vtkPolyData* mesh, vtkIdType id) {
    double p[3];
    mesh->GetPoint(id, p);
    return {p[0], p[1], p[2]};
}

// The distance within which a point counts as lying on the surface: far
// below any feature of a scanned structure, far above the rounding of the
// coordinates (which grows with their size, not only with the mesh's).
double SurfaceTolerance(const vtkBoundingBox& bounds) {
    double largest = 0.0;
    for (int axis = 0; axis < 3; ++axis)
        largest = std::max({largest, std::abs(bounds.GetMinPoint()[axis]), std::abs(bounds.GetMaxPoint()[axis])});
    return 1e-9 * (bounds.GetDiagonalLength() + largest);
}

// Where every ray direction meets a triangle lying along it, the tree's search
// towards the two far points decides. It can report the crossing at an edge
// or a corner for every cell that shares it, or after rounding for none; so
// hits are collected with a tolerance, and hits that coincide within a
// hundred tolerances count as one crossing.
constexpr double SameCrossing = 100.0;  // times the surface tolerance

// The point where the segment from p (inside the box) towards far leaves the
// box grown by margin: beyond it the surface has nothing to hit, and a
// segment millions of units long costs the search far more to walk.
glm::dvec3 LeaveBox(const vtkBoundingBox& bounds, const glm::dvec3& p, const glm::dvec3& far, double margin) {
    const glm::dvec3 direction = far - p;
    double leave = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        if (direction[axis] == 0.0) continue;
        const double wall = direction[axis] > 0.0 ? bounds.GetMaxPoint()[axis] + margin : bounds.GetMinPoint()[axis] - margin;
        leave = std::min(leave, (wall - p[axis]) / direction[axis]);
    }
    return p + direction * std::max(leave, 0.0);
}

// Whether the line through a and b meets the bounds grown by a hundredth of
// their diagonal, by the test the BSP tree puts to its nodes' boxes. The
// tree's root box is the mesh's bounds, and growing a box only widens the
// test's intervals: a line this refuses, the tree refuses too.
bool LineMeetsBox(const vtkBoundingBox& bounds, const double a[3], const double b[3]) {
    if (!bounds.IsValid()) return true;
    vtkBoundingBox grown(bounds);
    grown.Inflate(0.01 * bounds.GetDiagonalLength() + 0.001);
    double box[6];
    grown.GetBounds(box);
    const double direction[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    // The test narrows the interval it is given: the whole line's is the
    // widest, wider than any the tree asks about.
    double tMin = -std::numeric_limits<double>::max(), tMax = std::numeric_limits<double>::max();
    return BSPNode::RayMinMaxT(box, a, direction, tMin, tMax);
}

// Calls f(a, b) with the two point ids of every line of the edge list.
template <class F>
void ForEachEdge(vtkCellArray* edges, F f) {
    auto cells = vtk::TakeSmartPointer(edges->NewIterator());
    for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal(); cells->GoToNextCell()) {
        vtkIdType count = 0;
        const vtkIdType* ids = nullptr;
        cells->GetCurrentCell(count, ids);
        if (count == 2) f(ids[0], ids[1]);
    }
}

// The cell locator's closest surface point; false when it finds no cell.
bool ClosestOnSurface(vtkStaticCellLocator* locator, const glm::dvec3& p, glm::dvec3& closest, double& squared) {
    double probe[3] = {p.x, p.y, p.z}, found[3];
    vtkIdType cellId = -1;
    int subId = 0;
    locator->FindClosestPoint(probe, found, cellId, subId, squared);
    closest = glm::dvec3(found[0], found[1], found[2]);
    return cellId >= 0;
}

vtkIdType CountDistinctHits(vtkPoints* hits, double mergeDistance) {
    std::vector<glm::dvec3> distinct;
    for (vtkIdType i = 0; i < hits->GetNumberOfPoints(); ++i) {
        double h[3];
        hits->GetPoint(i, h);
        const glm::dvec3 hit(h[0], h[1], h[2]);
        bool seen = false;
        for (const glm::dvec3& d : distinct) seen = seen || glm::distance(d, hit) <= mergeDistance;
        if (!seen) distinct.push_back(hit);
    }
    return static_cast<vtkIdType>(distinct.size());
}

}  // namespace

void ComplexObject::BuildEdgeList() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto edges = vtkSmartPointer<vtkCellArray>::New();
    if (vtk->mesh && vtk->mesh->GetPolys()) {
        // Keyed by the lower id first so that the edge a-b of one polygon and
        // b-a of its neighbour are the same edge; the lines keep the mesh's
        // own ids, which the overlap queries read the end points by.
        std::set<std::pair<vtkIdType, vtkIdType>> seen;
        vtkCellArray* polys = vtk->mesh->GetPolys();
        auto cells = vtk::TakeSmartPointer(polys->NewIterator());
        for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal(); cells->GoToNextCell()) {
            vtkIdType count = 0;
            const vtkIdType* ids = nullptr;
            cells->GetCurrentCell(count, ids);
            for (vtkIdType i = 0; i < count; ++i) {
                const vtkIdType a = ids[i], b = ids[(i + 1) % count];
                if (a == b || !seen.insert(std::minmax(a, b)).second) continue;
                const vtkIdType line[2] = {a, b};
                edges->InsertNextCell(2, line);
            }
        }
    }
    vtk->edgeList = edges;
}

std::vector<std::array<std::int64_t, 2>> ComplexObject::GetEdgeIds() const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    std::vector<std::array<std::int64_t, 2>> pairs;
    if (!vtk->edgeList) return pairs;
    ForEachEdge(vtk->edgeList, [&](vtkIdType a, vtkIdType b) { pairs.push_back({a, b}); });
    return pairs;
}

bool ComplexObject::IntersectWithLine(const glm::dvec3& p0, const glm::dvec3& p1, glm::dvec3& x,
                                      double& t) const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!vtk->searchable) return false;
    double a[3] = {p0.x, p0.y, p0.z}, b[3] = {p1.x, p1.y, p1.z};
    // A line that passes by the mesh's bounds crosses none of its cells:
    // the tree, whose root box they are, answers so without testing a cell.
    // Asked first, the tree is built only for meshes a segment comes near.
    if (!LineMeetsBox(vtk->bounds, a, b)) return false;
    double hit[3], parametric[3];
    int subId = 0;
    double along = 0.0;
    if (!vtk->BspTree()->IntersectWithLine(a, b, 0.001, along, hit, parametric, subId)) return false;
    x = glm::dvec3(hit[0], hit[1], hit[2]);
    t = along;
    return true;
}

// A point on the surface is not inside: its rays to the two far points
// would start on the surface, counting that crossing in one and not the
// other, or in both, and either way give one even count.
bool ComplexObject::IsInside(const glm::dvec3& p) const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!vtk->searchable || !closed || !WithinBounds(vtk->bounds, p)) return false;
    const double tolerance = SurfaceTolerance(vtk->bounds);
    for (std::size_t i = 0; i < vtk->parityGrids.size(); ++i) {
        std::unique_ptr<RayParityGrid>& grid = vtk->parityGrids[i];
        if (!grid) grid = std::make_unique<RayParityGrid>(vtk->mesh, InsideTestDirections[i], tolerance);
        switch (grid->Classify(p)) {
            case RayParityGrid::Side::Inside:
                return true;
            case RayParityGrid::Side::Outside:
            case RayParityGrid::Side::OnSurface:
                return false;
            case RayParityGrid::Side::Undecided:
                break;
        }
    }
    return IsInsideByTreeSearch(p, tolerance);
}

bool ComplexObject::IsInsideByTreeSearch(const glm::dvec3& p, double tolerance) const {
    auto hits = vtkSmartPointer<vtkPoints>::New();
    auto crossings = [&](const glm::dvec3& far) {
        const glm::dvec3 end = LeaveBox(vtk->bounds, p, far, tolerance);
        double a[3] = {p.x, p.y, p.z}, b[3] = {end.x, end.y, end.z};
        hits->Reset();
        vtk->BspTree()->IntersectWithLine(a, b, tolerance, hits, nullptr);
        return CountDistinctHits(hits, SameCrossing * tolerance);
    };
    if (crossings(FarLow) % 2 == 0) return false;
    return crossings(FarHigh) % 2 == 1;
}

glm::dvec3 ComplexObject::FindClosestPoint(const glm::dvec3& p, double& squaredDistance) const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!vtk->searchable) return NoPoint;
    // A point inside a solid is its own closest point. Asked first, the
    // inside test spares those points the locator's search; a surface it
    // finds inside always has cells, so the locator would have found one.
    if (closed && WithinBounds(vtk->bounds, p) && IsInside(p)) {
        squaredDistance = 0.0;
        return p;
    }
    glm::dvec3 closest;
    double found = 0.0;
    if (!ClosestOnSurface(vtk->CellLocator(), p, closest, found)) return NoPoint;
    squaredDistance = found;
    return closest;
}

bool ComplexObject::IsWithinDistance(const glm::dvec3& p, double squaredLimit) const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!vtk->searchable) return false;
    if (closed) return WithinBounds(vtk->bounds, p) && IsInside(p);
    glm::dvec3 closest;
    double found = 0.0;
    return ClosestOnSurface(vtk->CellLocator(), p, closest, found) && squaredLimit > found;
}

std::vector<glm::dvec3> ComplexObject::CopyMeshPoints() const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    std::vector<glm::dvec3> points;
    if (!vtk->mesh) return points;
    points.reserve(static_cast<std::size_t>(vtk->mesh->GetNumberOfPoints()));
    for (vtkIdType i = 0; i < vtk->mesh->GetNumberOfPoints(); ++i) points.push_back(MeshPoint(vtk->mesh, i));
    return points;
}

bool ComplexObject::CopyEdgeSegments(std::vector<EdgeSegment>& segments) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!HasEdgeList()) BuildEdgeList();
    if (!HasEdgeList() || !vtk->mesh) return false;
    ForEachEdge(vtk->edgeList, [&](vtkIdType a, vtkIdType b) {
        segments.push_back({MeshPoint(vtk->mesh, a), MeshPoint(vtk->mesh, b)});
    });
    return true;
}

bool ComplexObject::Intersects(const Pointer& other) {
    if (!other || !HasMesh() || !other->HasMesh()) return false;
    // The other object's edges are copied under its lock first, so that the
    // tests below hold only this object's lock.
    std::vector<EdgeSegment> edges;
    if (!other->CopyEdgeSegments(edges)) return false;
    const bool selfClosed = IsClosed();
    for (const auto& [s, e] : edges) {
        glm::dvec3 x;
        double t = 0.0;
        if (IntersectWithLine(s, e, x, t)) return true;
        if (selfClosed && (IsInside(s) || IsInside(e))) return true;
    }
    if (other->IsClosed()) {
        for (const glm::dvec3& p : CopyMeshPoints())
            if (other->IsInside(p)) return true;
    }
    return false;
}

ComplexObject::OverlapSides ComplexObject::ClassifyOverlap(const Pointer& other, const glm::dvec4& plane) {
    OverlapSides sides;
    if (!other || !HasMesh() || !other->HasMesh()) return sides;
    if (!IsClosed() && other->IsClosed())
        return other->ClassifyOverlap(std::static_pointer_cast<ComplexObject>(shared_from_this()), plane);
    std::vector<EdgeSegment> edges;
    if (!other->CopyEdgeSegments(edges)) return sides;

    const bool selfClosed = IsClosed();
    for (const auto& [s, e] : edges) {
        const double fs = PlaneValue(plane, s), fe = PlaneValue(plane, e);
        const bool mayAddNegative = !sides.negativeSide && (fs <= 0.0 || fe <= 0.0);
        const bool mayAddPositive = !sides.positiveSide && (fs >= 0.0 || fe >= 0.0);
        glm::dvec3 x;
        double t = 0.0;
        if ((mayAddNegative || mayAddPositive) && IntersectWithLine(s, e, x, t)) {
            if (PlaneValue(plane, x) <= 0.0)
                sides.negativeSide = true;
            else
                sides.positiveSide = true;
        }
        if (sides.negativeSide && sides.positiveSide) break;
        if (selfClosed) {
            if (!sides.negativeSide) sides.negativeSide = (fs <= 0.0 && IsInside(s)) || (fe <= 0.0 && IsInside(e));
            if (!sides.positiveSide) sides.positiveSide = (fs >= 0.0 && IsInside(s)) || (fe >= 0.0 && IsInside(e));
            if (sides.negativeSide && sides.positiveSide) break;
        }
    }
    if (other->IsClosed() && !(sides.negativeSide && sides.positiveSide)) {
        for (const glm::dvec3& p : CopyMeshPoints()) {
            const double v = PlaneValue(plane, p);
            if (!sides.negativeSide && v <= 0.0) sides.negativeSide = other->IsInside(p);
            if (!sides.positiveSide && v >= 0.0) sides.positiveSide = other->IsInside(p);
            if (sides.negativeSide && sides.positiveSide) break;
        }
    }
    return sides;
}

bool ComplexObject::CrossesPlane() const {
    const CrossSectionPlane plane = GetCrossSectionPlane();
    double box[6];
    GetBounds().GetBounds(box);
    const glm::dvec4 a = plane.alignment * glm::dvec4(box[0], box[2], box[4], 1.0);
    const glm::dvec4 b = plane.alignment * glm::dvec4(box[1], box[3], box[5], 1.0);
    const glm::dvec3 position(plane.position), normal(plane.normal);
    const double first = glm::dot(position - glm::dvec3(a), normal);
    for (int corner = 0; corner < 8; ++corner) {
        const glm::dvec3 c((corner & 1) ? b.x : a.x, (corner & 2) ? b.y : a.y, (corner & 4) ? b.z : a.z);
        if (glm::dot(position - c, normal) * first <= 0.0) return true;
    }
    return false;
}
