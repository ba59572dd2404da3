#pragma once
// Which side of a closed surface a point lies on, by the parity of the
// surface's crossings along a ray from it in one fixed direction. The
// triangles (fans of larger polygons) are binned in a grid over the plane
// across the ray, so a point meets only the few triangles its ray can pass
// through.
//
// Counting stays right where the ray passes exactly through a vertex or an
// edge: whether the ray crosses a triangle is decided from its three edges,
// and each edge's answer is a function of its two end points alone, the same
// arithmetic in every triangle that shares the edge. A crossing at a shared
// edge or vertex is therefore counted in an odd number of the triangles
// around it exactly when the surface passes from one side of the ray to the
// other there, and an even number (none, or twice) when the ray only grazes
// it. Rounding can shift a crossing from one triangle of an edge to the
// other, never add or lose one.
//
// Immutable after construction; Classify may run on several threads at once.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <vector>

class vtkPolyData;

// The directions the inside test of a mesh tries in turn. Away from the axes
// and their diagonals, so that the faces of boxes and of voxel surfaces never
// lie along them; the second and third only serve where a triangle lies
// almost along the first.
extern const std::array<glm::dvec3, 3> InsideTestDirections;

class RayParityGrid {
public:
    enum class Side {
        Outside,
        Inside,
        // Within the surface tolerance of a triangle.
        OnSurface,
        // The ray meets a triangle lying almost along it, whose crossing
        // depth cannot be told reliably: ask along another direction.
        Undecided,
    };

    // The polygons of mesh, the ray direction (any length but zero), and the
    // distance within which a point counts as lying on the surface.
    RayParityGrid(vtkPolyData* mesh, const glm::dvec3& direction, double surfaceTolerance);

    Side Classify(const glm::dvec3& p) const;

private:
    // A point across the ray (u, v) and along it (w).
    struct Projected {
        glm::dvec2 across;
        double along;
    };

    Projected Project(const glm::dvec3& p) const;
    void Bin();
    // The first and one past the last grid cell in each axis that the box
    // [lo, hi] reaches.
    std::array<int, 4> CellRange(const glm::dvec2& lo, const glm::dvec2& hi) const;

    glm::dvec3 u_, v_, direction_;
    double tolerance_;
    std::vector<glm::dvec3> points_;
    std::vector<Projected> projected_;
    std::vector<std::array<std::uint32_t, 3>> triangles_;

    // Cells of the grid, row by row; cell c holds the triangles
    // cellTriangles_[cellStart_[c] .. cellStart_[c + 1]).
    glm::dvec2 gridLow_{0.0}, gridHigh_{0.0};
    glm::dvec2 cellSize_{1.0};
    std::array<int, 2> cells_{0, 0};
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::uint32_t> cellTriangles_;
};
