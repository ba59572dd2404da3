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
    // Segment intersections; null when not built.
    vtkSmartPointer<vtkModifiedBSPTree> bspTree;
    // Closest points; null when not built.
    vtkSmartPointer<vtkStaticCellLocator> cellLocator;
    // Inside tests along fixed directions, each made at its first use.
    std::array<std::unique_ptr<RayParityGrid>, std::tuple_size_v<decltype(InsideTestDirections)>> parityGrids;

    // Drops every search structure; the mesh stays.
    void DropSearchStructures() {
        bspTree = nullptr;
        cellLocator = nullptr;
        for (auto& grid : parityGrids) grid.reset();
    }
};

// A transform with the matrix m; glm keeps columns together, VTK rows.
vtkSmartPointer<vtkTransform> TransformFromMatrix(const glm::dmat4& m);
