#include "gl/meshes/BoundaryEdges.h"

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCellData.h>
#include <vtkDataSetAttributes.h>
#include <vtkFeatureEdges.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// The polygons holding each point, as vtkPolyData::BuildLinks makes them:
// a polygon that names a point twice stands twice in its list. Held in 32
// bits, half the memory a mesh's test touches.
struct PointLinks {
    using Index = std::int32_t;
    std::vector<Index> offsets;  // point p's polygons: cells[offsets[p]] up to cells[offsets[p + 1]]
    std::vector<Index> cells;

    PointLinks(vtkCellArray* polys, vtkIdType pointCount) : offsets(std::size_t(pointCount) + 1, 0) {
        auto polygons = vtk::TakeSmartPointer(polys->NewIterator());
        vtkIdType count = 0;
        const vtkIdType* ids = nullptr;
        for (polygons->GoToFirstCell(); !polygons->IsDoneWithTraversal(); polygons->GoToNextCell()) {
            polygons->GetCurrentCell(count, ids);
            for (vtkIdType i = 0; i < count; ++i) ++offsets[std::size_t(ids[i]) + 1];
        }
        for (std::size_t p = 1; p < offsets.size(); ++p) offsets[p] += offsets[p - 1];
        cells.resize(std::size_t(offsets.back()));
        std::vector<Index> filled(offsets.begin(), offsets.end() - 1);
        for (polygons->GoToFirstCell(); !polygons->IsDoneWithTraversal(); polygons->GoToNextCell()) {
            polygons->GetCurrentCell(count, ids);
            for (vtkIdType i = 0; i < count; ++i) cells[std::size_t(filled[std::size_t(ids[i])]++)] = Index(polygons->GetCurrentCellId());
        }
    }

    const Index* Begin(vtkIdType point) const { return cells.data() + offsets[std::size_t(point)]; }
    const Index* End(vtkIdType point) const { return cells.data() + offsets[std::size_t(point) + 1]; }

    // Whether a polygon other than `cell` holds both p and q
    // (vtkPolyData::GetCellEdgeNeighbors finding any).
    bool Shared(vtkIdType cell, vtkIdType p, vtkIdType q) const {
        const Index* const qBegin = Begin(q);
        const Index* const qEnd = End(q);
        for (const Index* other = Begin(p); other != End(p); ++other)
            if (*other != cell && std::find(qBegin, qEnd, *other) != qEnd) return true;
        return false;
    }
};

}  // namespace

bool HasBoundaryEdgesByFilter(vtkPolyData* mesh) {
    auto edges = vtkSmartPointer<vtkFeatureEdges>::New();
    edges->SetInputData(mesh);
    edges->BoundaryEdgesOn();
    edges->FeatureEdgesOff();
    edges->NonManifoldEdgesOff();
    edges->ManifoldEdgesOff();
    edges->Update();
    vtkPolyData* output = edges->GetOutput();
    return output && output->GetNumberOfLines() > 0;
}

bool HasBoundaryEdges(vtkPolyData* mesh) {
    if (!mesh) return false;
    const vtkIdType pointCount = mesh->GetNumberOfPoints();
    vtkCellArray* polys = mesh->GetPolys();
    if (pointCount < 1 || !mesh->GetPoints() ||
        ((!polys || polys->GetNumberOfCells() < 1) && mesh->GetNumberOfStrips() < 1))
        return false;
    // The filter triangulates strips first and leaves out the boundary edges
    // of ghost cells: those meshes take the filter's own way, as do meshes
    // too large for the links' 32 bits.
    constexpr vtkIdType Largest = std::numeric_limits<PointLinks::Index>::max();
    if (mesh->GetNumberOfStrips() > 0 || mesh->GetCellData()->GetArray(vtkDataSetAttributes::GhostArrayName()) ||
        pointCount >= Largest || polys->GetNumberOfConnectivityIds() >= Largest)
        return HasBoundaryEdgesByFilter(mesh);
    const PointLinks links(polys, pointCount);
    auto polygons = vtk::TakeSmartPointer(polys->NewIterator());
    vtkIdType count = 0;
    const vtkIdType* ids = nullptr;
    for (polygons->GoToFirstCell(); !polygons->IsDoneWithTraversal(); polygons->GoToNextCell()) {
        polygons->GetCurrentCell(count, ids);
        const vtkIdType cell = polygons->GetCurrentCellId();
        for (vtkIdType i = 0; i < count; ++i)
            if (!links.Shared(cell, ids[i], ids[(i + 1) % count])) return true;
    }
    return false;
}
