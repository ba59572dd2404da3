#pragma once
// The VTK side of a ComplexObject, for the few files that implement it.
#include <vtkBoundingBox.h>
#include <vtkCellArray.h>
#include <vtkStaticCellLocator.h>
#include <vtkModifiedBSPTree.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <glm/mat4x4.hpp>

#include <array>
#include <memory>
#include <tuple>

#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/RayParityGrid.h"

struct ComplexObject::VtkState {
    // The mesh bounds at the last SetMesh.
    vtkBoundingBox bounds;
    // Created empty; after SetMesh it holds polygons only, with float points.
    vtkSmartPointer<vtkPolyData> mesh = vtkSmartPointer<vtkPolyData>::New();
    // Unique edges of the polygons, null until built.
    vtkSmartPointer<vtkCellArray> edgeList;
    // Whether the mesh has polygons within finite bounds, over which the
    // search structures are built.
    bool searchable = false;
    // Segment intersections; made by BspTree at its first use.
    vtkSmartPointer<vtkModifiedBSPTree> bspTree;
    // Closest points; made by CellLocator at its first use.
    vtkSmartPointer<vtkStaticCellLocator> cellLocator;
    // Inside tests along fixed directions, each made at its first use.
    std::array<std::unique_ptr<RayParityGrid>, std::tuple_size_v<decltype(InsideTestDirections)>> parityGrids;

    // Drops every search structure; the mesh stays.
    void DropSearchStructures() {
        searchable = false;
        bspTree = nullptr;
        cellLocator = nullptr;
        for (auto& grid : parityGrids) grid.reset();
    }
    // The search structures over the mesh, each built at its first call
    // after SetMesh; null when the mesh is not searchable. Callers hold the
    // object's lock. Building them took most of a mesh's making, while most
    // meshes are never asked for a segment's crossing or a closest point
    // (nor for the rare inside test the ray grids leave undecided): built
    // later over the same mesh with the same settings, they answer as they
    // would have at once. The mesh is not changed after SetMesh.
    vtkModifiedBSPTree* BspTree();
    vtkStaticCellLocator* CellLocator();
};

// A transform with the matrix m; glm keeps columns together, VTK rows.
vtkSmartPointer<vtkTransform> TransformFromMatrix(const glm::dmat4& m);
