// Isosurfaces and hollow shells of images, as made by the image filters.
#include <vtkCleanPolyData.h>
#include <vtkImageConstantPad.h>
#include <vtkImageContinuousErode3D.h>
#include <vtkImageData.h>
#include <vtkImageMathematics.h>
#include <vtkImageThreshold.h>
#include <vtkMarchingCubes.h>
#include <vtkMergePoints.h>
#include <vtkPolyDataConnectivityFilter.h>
#include <vtkTransformPolyDataFilter.h>

#include "gl/meshes/ComplexObjectState.h"
#include "gl/meshes/EllipsoidErosion.h"

ComplexObject::ComplexObject(vtkImageData* image, double isoValue, vtkTransform* transform, bool largestOnly)
    : vtk(std::make_unique<VtkState>()) {
    BuildIsosurface(image, isoValue, nullptr, transform, largestOnly);
}

ComplexObject::ComplexObject(vtkImageData* image, double isoValue, glm::ivec3 kernelSize, vtkTransform* transform,
                             bool largestOnly)
    : vtk(std::make_unique<VtkState>()) {
    BuildIsosurface(image, isoValue, &kernelSize, transform, largestOnly);
}

void ComplexObject::BuildIsosurface(vtkImageData* image, double isoValue, const glm::ivec3* kernelSize,
                                    vtkTransform* transform, bool largestOnly) {
    if (!image) return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Output ports do not keep their filters alive: every stage lives here
    // until the pipeline has run.
    auto padded = vtkSmartPointer<vtkImageConstantPad>::New();
    auto mask = vtkSmartPointer<vtkImageThreshold>::New();
    auto eroded = vtkSmartPointer<vtkImageContinuousErode3D>::New();
    auto difference = vtkSmartPointer<vtkImageMathematics>::New();
    auto cubes = vtkSmartPointer<vtkMarchingCubes>::New();
    auto largest = vtkSmartPointer<vtkPolyDataConnectivityFilter>::New();
    auto unused = vtkSmartPointer<vtkCleanPolyData>::New();
    auto transformed = vtkSmartPointer<vtkTransformPolyDataFilter>::New();

    // One voxel of zeros around the image closes the surface where the
    // structure touches the image border.
    int extent[6];
    image->GetExtent(extent);
    padded->SetInputData(image);
    padded->SetConstant(0.0);
    padded->SetOutputWholeExtent(extent[0] - 1, extent[1] + 1, extent[2] - 1, extent[3] + 1, extent[4] - 1,
                                 extent[5] + 1);
    vtkAlgorithm* last = padded;

    if (kernelSize) {
        // Voxels of the eroded core drop by 1, below the contour at 0: an
        // inner surface forms about the kernel size inside the outer one.
        mask->SetInputConnection(padded->GetOutputPort());
        mask->ThresholdByUpper(isoValue);
        mask->SetInValue(1.0);
        mask->SetOutValue(0.0);
        mask->ReplaceInOn();
        mask->ReplaceOutOn();
        // The distance transform gives VTK's eroded voxels in seconds where
        // VTK's own filter takes minutes for a thick wall; VTK's filter
        // remains for the kernels the transform cannot express exactly.
        mask->Update();
        const vtkSmartPointer<vtkImageData> fast = ErodeByEllipsoid(mask->GetOutput(), *kernelSize);
        difference->SetInputConnection(0, padded->GetOutputPort());
        if (fast) {
            difference->SetInputData(1, fast);
        } else {
            eroded->SetInputConnection(mask->GetOutputPort());
            eroded->SetKernelSize(kernelSize->x, kernelSize->y, kernelSize->z);
            difference->SetInputConnection(1, eroded->GetOutputPort());
        }
        difference->SetOperationToSubtract();
        last = difference;
    }

    // The filter starts with one contour at 0; the iso value is added as the
    // second, so both levels are extracted.
    cubes->SetInputConnection(last->GetOutputPort());
    cubes->SetLocator(vtkSmartPointer<vtkMergePoints>::New());
    cubes->ComputeNormalsOn();
    cubes->ComputeGradientsOff();
    cubes->ComputeScalarsOff();
    cubes->SetValue(1, isoValue);
    last = cubes;

    if (largestOnly) {
        largest->SetInputConnection(last->GetOutputPort());
        largest->SetExtractionModeToLargestRegion();
        // The filter passes every input point on: the dropped pieces' points
        // would still widen the bounds and answer the point-wise queries.
        unused->SetInputConnection(largest->GetOutputPort());
        unused->PointMergingOff();
        last = unused;
    }
    if (transform) {
        transformed->SetInputConnection(last->GetOutputPort());
        transformed->SetTransform(transform);
        last = transformed;
    }
    last->Update();
    SetMesh(vtkPolyData::SafeDownCast(last->GetOutputDataObject(0)), true);
}
