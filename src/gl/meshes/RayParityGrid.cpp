#include "gl/meshes/RayParityGrid.h"

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

const std::array<glm::dvec3, 3> InsideTestDirections = {
    glm::dvec3(0.2654, 0.5897, 0.9323), glm::dvec3(-0.8462, 0.6433, 0.3832), glm::dvec3(0.4197, -0.9288, 0.1763)};

namespace {

// A crossing triangle whose normal is this close to perpendicular to the ray
// (as a fraction of its length) lies almost along it: the depth of the
// crossing is then too uncertain to tell whether it lies ahead of the point.
constexpr double AlongTheRay = 1e-6;

// About this many cells per triangle keeps a few triangles per cell on
// surfaces of evenly sized triangles; long thin triangles reach many cells,
// and the grid is made coarser until the entries stay within this many per
// triangle.
constexpr double CellsPerTriangle = 2.0;
constexpr std::size_t EntriesPerTriangle = 32;

// Whether the half-line from o towards +x crosses the segment a-b. The answer
// depends on the two end points only, never on their order (the lower one is
// taken first), so every triangle sharing the edge gets the same answer. An
// end point level with o counts as above it and a segment through o as not
// crossing, as if o sat an infinitesimal step up and to the right.
bool HalfLineCrosses(glm::dvec2 a, glm::dvec2 b, const glm::dvec2& o) {
    if (a.y > b.y) std::swap(a, b);
    if (!(a.y <= o.y && o.y < b.y)) return false;
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x) > 0.0;
}

// The squared distance from p to the triangle a, b, c (closest point by the
// triangle's Voronoi regions).
double SquaredDistanceToTriangle(const glm::dvec3& p, const glm::dvec3& a, const glm::dvec3& b,
                                 const glm::dvec3& c) {
    const glm::dvec3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    auto squared = [&](const glm::dvec3& q) { return glm::dot(p - q, p - q); };
    if (d1 <= 0.0 && d2 <= 0.0) return squared(a);
    const glm::dvec3 bp = p - b;
    const double d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3) return squared(b);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return squared(a + ab * (d1 / (d1 - d3)));
    const glm::dvec3 cp = p - c;
    const double d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6) return squared(c);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return squared(a + ac * (d2 / (d2 - d6)));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0)
        return squared(b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))));
    const double sum = va + vb + vc;
    if (!(sum > 0.0)) {
        // No area: the nearest of the three sides.
        auto toSegment = [&](const glm::dvec3& s, const glm::dvec3& e) {
            const glm::dvec3 se = e - s;
            const double length = glm::dot(se, se);
            const double t = length > 0.0 ? std::clamp(glm::dot(p - s, se) / length, 0.0, 1.0) : 0.0;
            return squared(s + se * t);
        };
        return std::min({toSegment(a, b), toSegment(b, c), toSegment(c, a)});
    }
    return squared(a + ab * (vb / sum) + ac * (vc / sum));
}

}  // namespace

RayParityGrid::RayParityGrid(vtkPolyData* mesh, const glm::dvec3& direction, double surfaceTolerance)
    : direction_(glm::normalize(direction)), tolerance_(surfaceTolerance) {
    // Any two axes across the ray complete the frame.
    const glm::dvec3 helper = std::abs(direction_.x) < 0.9 ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
    u_ = glm::normalize(glm::cross(direction_, helper));
    v_ = glm::cross(direction_, u_);

    vtkPoints* points = mesh ? mesh->GetPoints() : nullptr;
    vtkCellArray* polys = mesh ? mesh->GetPolys() : nullptr;
    if (!points || !polys) return;
    const vtkIdType pointCount = points->GetNumberOfPoints();
    if (pointCount <= 0 || pointCount > vtkIdType(std::numeric_limits<std::uint32_t>::max())) return;
    points_.resize(std::size_t(pointCount));
    projected_.resize(std::size_t(pointCount));
    for (vtkIdType i = 0; i < pointCount; ++i) {
        double q[3];
        points->GetPoint(i, q);
        points_[std::size_t(i)] = glm::dvec3(q[0], q[1], q[2]);
        projected_[std::size_t(i)] = Project(points_[std::size_t(i)]);
    }
    // Larger polygons as fans from their first point: the fan's inner
    // diagonals belong to two of its triangles and cancel in the parity.
    auto cells = vtk::TakeSmartPointer(polys->NewIterator());
    for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal(); cells->GoToNextCell()) {
        vtkIdType count = 0;
        const vtkIdType* ids = nullptr;
        cells->GetCurrentCell(count, ids);
        bool valid = true;
        for (vtkIdType i = 0; i < count; ++i) valid = valid && ids[i] >= 0 && ids[i] < pointCount;
        if (!valid) continue;
        for (vtkIdType i = 1; i + 1 < count; ++i)
            triangles_.push_back({std::uint32_t(ids[0]), std::uint32_t(ids[i]), std::uint32_t(ids[i + 1])});
    }
    if (triangles_.size() >= std::numeric_limits<std::uint32_t>::max() / EntriesPerTriangle) {
        triangles_.clear();
        return;
    }
    Bin();
}

RayParityGrid::Projected RayParityGrid::Project(const glm::dvec3& p) const {
    return {{glm::dot(p, u_), glm::dot(p, v_)}, glm::dot(p, direction_)};
}

std::array<int, 4> RayParityGrid::CellRange(const glm::dvec2& lo, const glm::dvec2& hi) const {
    auto cell = [&](double x, int axis) {
        const double at = std::floor((x - gridLow_[axis]) / cellSize_[axis]);
        return int(std::clamp(at, 0.0, double(cells_[axis] - 1)));
    };
    return {cell(lo.x, 0), cell(hi.x, 0) + 1, cell(lo.y, 1), cell(hi.y, 1) + 1};
}

void RayParityGrid::Bin() {
    if (triangles_.empty()) return;
    gridLow_ = glm::dvec2(std::numeric_limits<double>::max());
    gridHigh_ = glm::dvec2(std::numeric_limits<double>::lowest());
    for (const Projected& q : projected_) {
        gridLow_ = glm::min(gridLow_, q.across);
        gridHigh_ = glm::max(gridHigh_, q.across);
    }
    gridLow_ -= tolerance_;
    gridHigh_ += tolerance_;
    const glm::dvec2 extent = glm::max(gridHigh_ - gridLow_, glm::dvec2(std::numeric_limits<double>::min()));

    // Square cells, about CellsPerTriangle per triangle over the extent.
    const double target = CellsPerTriangle * double(triangles_.size());
    const double side = std::sqrt(extent.x * extent.y / target);
    glm::dvec2 wanted(1.0);
    if (side > 0.0) wanted = glm::clamp(extent / side, 1.0, 4096.0);
    // A long, narrow extent would otherwise ask for many cells per triangle.
    const double most = 4.0 * target + 16.0;
    if (wanted.x * wanted.y > most) wanted = glm::max(wanted * std::sqrt(most / (wanted.x * wanted.y)), 1.0);

    std::vector<std::array<int, 4>> ranges(triangles_.size());
    for (;;) {
        cells_ = {int(std::ceil(wanted.x)), int(std::ceil(wanted.y))};
        cellSize_ = extent / glm::dvec2(cells_[0], cells_[1]);
        std::size_t entries = 0;
        for (std::size_t t = 0; t < triangles_.size(); ++t) {
            const auto& [a, b, c] = triangles_[t];
            const glm::dvec2 lo = glm::min(glm::min(projected_[a].across, projected_[b].across), projected_[c].across);
            const glm::dvec2 hi = glm::max(glm::max(projected_[a].across, projected_[b].across), projected_[c].across);
            ranges[t] = CellRange(lo - tolerance_, hi + tolerance_);
            entries += std::size_t(ranges[t][1] - ranges[t][0]) * std::size_t(ranges[t][3] - ranges[t][2]);
        }
        const bool coarsest = cells_[0] == 1 && cells_[1] == 1;
        if (coarsest || entries <= EntriesPerTriangle * triangles_.size()) break;
        wanted = glm::max(wanted / 2.0, glm::dvec2(1.0));
    }

    cellStart_.assign(std::size_t(cells_[0]) * std::size_t(cells_[1]) + 1, 0);
    auto forEachCell = [&](const std::array<int, 4>& range, auto f) {
        for (int y = range[2]; y < range[3]; ++y)
            for (int x = range[0]; x < range[1]; ++x) f(std::size_t(y) * std::size_t(cells_[0]) + std::size_t(x));
    };
    for (const auto& range : ranges) forEachCell(range, [&](std::size_t cell) { ++cellStart_[cell + 1]; });
    for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellTriangles_.resize(cellStart_.back());
    std::vector<std::uint32_t> filled(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t t = 0; t < triangles_.size(); ++t)
        forEachCell(ranges[t], [&](std::size_t cell) { cellTriangles_[filled[cell]++] = std::uint32_t(t); });
}

RayParityGrid::Side RayParityGrid::Classify(const glm::dvec3& p) const {
    if (points_.empty()) return Side::Undecided;
    const Projected o = Project(p);
    // Outside the grid (or not a number): no triangle comes near the ray.
    if (triangles_.empty() || !(o.across.x >= gridLow_.x && o.across.x <= gridHigh_.x && o.across.y >= gridLow_.y &&
                                o.across.y <= gridHigh_.y))
        return Side::Outside;
    const std::array<int, 4> at = CellRange(o.across, o.across);
    const std::size_t cell = std::size_t(at[2]) * std::size_t(cells_[0]) + std::size_t(at[0]);

    bool undecided = false;
    bool odd = false;
    for (std::size_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
        const auto& [ia, ib, ic] = triangles_[cellTriangles_[i]];
        const Projected &a = projected_[ia], &b = projected_[ib], &c = projected_[ic];
        // Away from the triangle's box by more than the tolerance, the ray
        // cannot cross it (its edges answer an even count there).
        const glm::dvec2 lo = glm::min(glm::min(a.across, b.across), c.across) - tolerance_;
        const glm::dvec2 hi = glm::max(glm::max(a.across, b.across), c.across) + tolerance_;
        if (o.across.x < lo.x || o.across.x > hi.x || o.across.y < lo.y || o.across.y > hi.y) continue;
        const double nearest = std::min({a.along, b.along, c.along}) - tolerance_;
        const double farthest = std::max({a.along, b.along, c.along}) + tolerance_;
        if (o.along >= nearest && o.along <= farthest &&
            SquaredDistanceToTriangle(p, points_[ia], points_[ib], points_[ic]) <= tolerance_ * tolerance_)
            return Side::OnSurface;

        const bool crosses = HalfLineCrosses(a.across, b.across, o.across) !=
                             (HalfLineCrosses(b.across, c.across, o.across) !=
                              HalfLineCrosses(c.across, a.across, o.across));
        if (!crosses) continue;
        const glm::dvec3 normal = glm::cross(points_[ib] - points_[ia], points_[ic] - points_[ia]);
        const double facing = glm::dot(normal, direction_);
        if (!(std::abs(facing) > AlongTheRay * glm::length(normal))) {
            undecided = true;
            continue;
        }
        // How far along the ray its line meets the triangle's plane.
        const double ahead = glm::dot(normal, points_[ia] - p) / facing;
        if (ahead > 0.0) odd = !odd;
    }
    if (undecided) return Side::Undecided;
    return odd ? Side::Inside : Side::Outside;
}
