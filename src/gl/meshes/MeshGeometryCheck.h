#pragma once
// The check of poly data before a mesh object takes it. Readers pass on what
// a file states: a cell may name a point that does not exist, and attribute
// arrays (an OBJ file's material ids, say) may not hold one entry per point
// or cell. VTK's filters index by those counts without looking, so either
// would make them read or write out of bounds.
#include <string>

class vtkPoints;
class vtkPolyData;
template <class T>
class vtkSmartPointer;

// A new poly data sharing the input's points and cell arrays, with the point
// data arrays that hold one tuple per point and, when every cell is a
// polygon, the cell data arrays that hold one per cell; other arrays and the
// field data are left behind. Null, with the reason in `problem`, when a
// cell array is malformed or names a point that is not there.
vtkSmartPointer<vtkPolyData> CheckedGeometry(vtkPolyData* input, std::string& problem);

// The farthest a read point may lie from the origin along any axis: far
// beyond any body (millimetres), and near enough that squared distances
// stay finite in single precision.
inline constexpr double LargestMeshCoordinate = 1e9;

// Why the points of a mesh read from a file cannot be taken: a coordinate
// that is no number, infinite or beyond LargestMeshCoordinate (the first one
// found, with its point); empty when every point is usable.
std::string PointCoordinateProblem(vtkPoints* points);
