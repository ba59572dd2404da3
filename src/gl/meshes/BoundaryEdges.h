#pragma once
// Whether a surface has an edge that no other polygon shares: the answer of
// VTK's vtkFeatureEdges with only boundary edges asked for (a polygon's edge
// p-q is a boundary edge when no other polygon holds both p and q), found
// without the filter's output. The filter merges every boundary edge's end
// points through a point locator sized for the whole mesh, which costs a
// closed mesh, that has no such edge, far more than the test itself.
class vtkPolyData;

// The polygons must name points of the mesh (see MeshGeometryCheck.h).
// False without points or without polygons and strips, as the filter gives
// no edges then. Meshes the shortcut does not cover (strips, ghost cells)
// go through the filter itself.
bool HasBoundaryEdges(vtkPolyData* mesh);
// The same question put to vtkFeatureEdges.
bool HasBoundaryEdgesByFilter(vtkPolyData* mesh);
