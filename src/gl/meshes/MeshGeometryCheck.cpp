/*
 * Tests poly data for broken cell arrays and unusable coordinates, giving each fault as text and
 * no fault as an empty string. CheckedGeometry runs CellArrayProblem over the four cell arrays and
 * stops at the first fault; otherwise it builds a new poly data and has KeepArraysOfLength prune
 * its attribute arrays. PointCoordinateProblem is a separate pass that CheckedGeometry does not
 * make, so a caller that needs both must call both.
 */
#include "gl/meshes/MeshGeometryCheck.h"

#include <cmath>
#include <string>

#include <vtkAbstractArray.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "foundation/text/String.h"

namespace {

// Offsets that start at 0, never fall and end at the number of ids, and ids
// that each name one of the points.
std::string CellArrayProblem(vtkCellArray* cells, vtkIdType pointCount, const char* kind) {
    if (!cells) return {};
    vtkDataArray* offsets = cells->GetOffsetsArray();
    vtkDataArray* connectivity = cells->GetConnectivityArray();
    if (!offsets || !connectivity || offsets->GetNumberOfComponents() != 1 ||
        connectivity->GetNumberOfComponents() != 1)
        return std::string("malformed ") + kind;
    const vtkIdType offsetCount = offsets->GetNumberOfTuples();
    const double idCount = double(connectivity->GetNumberOfTuples());
    double previous = 0.0;
    for (vtkIdType i = 0; i < offsetCount; ++i) {
        const double offset = offsets->GetComponent(i, 0);
        // With 7 ids, offsets 0, 3, 7 describe cells of 3 and 4 ids; 0, 5, 3 fails because the
        // second cell would have a negative length.
        if ((i == 0 && offset != 0.0) || offset < previous || offset > idCount)
            return std::string("malformed ") + kind;
        previous = offset;
    }
    // Offsets 0, 3 over 5 ids would leave two ids outside any cell.
    if (offsetCount > 0 && previous != idCount) return std::string("malformed ") + kind;
    if (offsetCount == 0 && idCount != 0.0) return std::string("malformed ") + kind;
    for (vtkIdType i = 0; i < connectivity->GetNumberOfTuples(); ++i) {
        // With 8 points, ids 0 to 7 pass while -1 and 8 fail. The test is negated so that NaN,
        // which fails both comparisons, is refused too.
        const double id = connectivity->GetComponent(i, 0);
        // A corrupt id may lie beyond any integer (or be NaN): it is named
        // as the number it is rather than converted.
        if (!(id >= 0.0 && id < double(pointCount)))
            return std::string(kind) + " naming point " + std::string(String::Format("%.17g", id)) + " of " +
                   std::to_string(static_cast<long long>(pointCount));
    }
    return {};
}

// Drops the arrays that do not hold `tuples` tuples.
void KeepArraysOfLength(vtkDataSetAttributes* attributes, vtkIdType tuples) {
    // Backwards, because removing an array moves the later ones down one index.
    for (int i = attributes->GetNumberOfArrays() - 1; i >= 0; --i) {
        vtkAbstractArray* array = attributes->GetAbstractArray(i);
        if (!array || array->GetNumberOfTuples() != tuples) attributes->RemoveArray(i);
    }
}

}  // namespace

vtkSmartPointer<vtkPolyData> CheckedGeometry(vtkPolyData* input, std::string& problem) {
    problem.clear();
    // The one null result that comes with an empty problem.
    if (!input) return nullptr;
    // Without points the count is 0, so any id in a cell is refused.
    const vtkIdType pointCount = input->GetPoints() ? input->GetPoints()->GetNumberOfPoints() : 0;
    const std::pair<vtkCellArray*, const char*> cellArrays[] = {{input->GetVerts(), "a vertex"},
                                                                {input->GetLines(), "a line"},
                                                                {input->GetPolys(), "a polygon"},
                                                                {input->GetStrips(), "a strip"}};
    for (const auto& [cells, kind] : cellArrays) {
        problem = CellArrayProblem(cells, pointCount, kind);
        if (!problem.empty()) return nullptr;
    }
    // A separate object, so that dropping arrays below leaves the input's own attributes whole.
    auto checked = vtkSmartPointer<vtkPolyData>::New();
    checked->SetPoints(input->GetPoints());
    checked->SetVerts(input->GetVerts());
    checked->SetLines(input->GetLines());
    checked->SetPolys(input->GetPolys());
    checked->SetStrips(input->GetStrips());
    checked->GetPointData()->ShallowCopy(input->GetPointData());
    KeepArraysOfLength(checked->GetPointData(), pointCount);
    const vtkIdType polygons = input->GetPolys() ? input->GetPolys()->GetNumberOfCells() : 0;
    // Cell data is indexed across vertices, lines, polygons and strips in turn, so a tuple's index
    // is its polygon's only when there are no other cells. With 2 lines and 10 polygons, 10
    // differs from 12 and no cell data is taken.
    if (polygons == input->GetNumberOfCells()) {
        checked->GetCellData()->ShallowCopy(input->GetCellData());
        KeepArraysOfLength(checked->GetCellData(), polygons);
    }
    return checked;
}

std::string PointCoordinateProblem(vtkPoints* points) {
    if (!points) return {};
    const vtkIdType count = points->GetNumberOfPoints();
    for (vtkIdType i = 0; i < count; ++i) {
        double p[3];
        points->GetPoint(i, p);
        for (const double value : p) {
            if (std::isnan(value)) return "point " + std::to_string(i) + " with a coordinate that is no number";
            // Exactly LargestMeshCoordinate still passes; infinity fails here.
            if (!(std::abs(value) <= LargestMeshCoordinate))
                return "point " + std::to_string(i) + " with the coordinate " +
                       std::string(String::Format("%g", value)) + ", beyond " +
                       std::string(String::Format("%g", LargestMeshCoordinate)) + " from the origin";
        }
    }
    return {};
}
