// Isosurfaces and hollow shells of images, as made by the image filters.
#include <vtkCallbackCommand.h>
#include <vtkCleanPolyData.h>
#include <vtkDataArray.h>
#include <vtkIdList.h>
#include <vtkImageConstantPad.h>
#include <vtkImageContinuousErode3D.h>
#include <vtkImageData.h>
#include <vtkImageMathematics.h>
#include <vtkImageThreshold.h>
#include <vtkMarchingCubes.h>
#include <vtkMergePoints.h>
#include <vtkPointData.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyDataConnectivityFilter.h>
#include <vtkReverseSense.h>
#include <vtkTransformPolyDataFilter.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gl/meshes/ComplexObjectState.h"
#include "gl/meshes/EllipsoidErosion.h"
#include "gl/meshes/ShellRegions.h"

namespace {

// A pipeline stage's progress carried onto [from, to] of the whole, and the
// answer "stop" into the stage's abort flag.
struct StageProgress {
    const ComplexObject::IsosurfaceProgress* report;
    double from;
    double to;
    bool stopped = false;
};

void OnStageProgress(vtkObject* caller, unsigned long, void* clientData, void* callData) {
    auto* stage = static_cast<StageProgress*>(clientData);
    const double done = callData ? *static_cast<double*>(callData) : 0.0;
    if ((*stage->report)(stage->from + (stage->to - stage->from) * done)) return;
    stage->stopped = true;
    if (auto* algorithm = vtkAlgorithm::SafeDownCast(caller)) algorithm->SetAbortExecute(1);
}

// Observes the stage while the pipeline runs; the stage data outlives it.
void WatchStage(vtkAlgorithm* algorithm, StageProgress& stage, std::vector<vtkSmartPointer<vtkCallbackCommand>>& kept) {
    if (!stage.report || !*stage.report) return;
    auto command = vtkSmartPointer<vtkCallbackCommand>::New();
    command->SetCallback(OnStageProgress);
    command->SetClientData(&stage);
    algorithm->AddObserver(vtkCommand::ProgressEvent, command);
    kept.push_back(command);
}

// The signed volume each connected piece encloses, by the divergence
// theorem over its polygons (fans from their first point). Marching cubes
// orients every piece's polygons alike, so the magnitude is the volume of a
// closed piece; the border padding closes every piece.
std::vector<double> EnclosedVolumes(vtkPolyData* pieces, vtkIdType pieceCount) {
    std::vector<double> volumes(std::size_t(std::max<vtkIdType>(pieceCount, 0)), 0.0);
    // VTK 9.1 colours the points only; a cell lies in the piece of its points.
    vtkDataArray* ids = pieces->GetPointData()->GetArray("RegionId");
    if (!ids) return volumes;
    auto cellPoints = vtkSmartPointer<vtkIdList>::New();
    double a[3], b[3], c[3];
    for (vtkIdType cell = 0; cell < pieces->GetNumberOfCells(); ++cell) {
        pieces->GetCellPoints(cell, cellPoints);
        const vtkIdType n = cellPoints->GetNumberOfIds();
        if (n < 3) continue;
        const auto piece = static_cast<vtkIdType>(ids->GetComponent(cellPoints->GetId(0), 0));
        if (piece < 0 || piece >= pieceCount) continue;
        pieces->GetPoint(cellPoints->GetId(0), a);
        for (vtkIdType k = 1; k + 1 < n; ++k) {
            pieces->GetPoint(cellPoints->GetId(k), b);
            pieces->GetPoint(cellPoints->GetId(k + 1), c);
            volumes[std::size_t(piece)] += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                                            a[2] * (b[0] * c[1] - b[1] * c[0])) /
                                           6.0;
        }
    }
    return volumes;
}

}  // namespace

ComplexObject::ComplexObject(vtkImageData* image, double isoValue, vtkTransform* transform, bool largestOnly,
                             const IsosurfaceProgress& progress)
    : vtk(std::make_unique<VtkState>()) {
    BuildIsosurface(image, isoValue, nullptr, transform, largestOnly, progress);
}

ComplexObject::ComplexObject(vtkImageData* image, double isoValue, glm::ivec3 kernelSize, vtkTransform* transform,
                             bool largestOnly, const IsosurfaceProgress& progress)
    : vtk(std::make_unique<VtkState>()) {
    BuildIsosurface(image, isoValue, &kernelSize, transform, largestOnly, progress);
}

void ComplexObject::BuildIsosurface(vtkImageData* image, double isoValue, const glm::ivec3* kernelSize,
                                    vtkTransform* transform, bool largestOnly, const IsosurfaceProgress& progress) {
    if (!image) return;
    StageProgress erosionStage{&progress, 0.0, 0.3}, cubesStage{&progress, 0.3, 0.8},
        piecesStage{&progress, 0.8, 0.95};
    std::vector<vtkSmartPointer<vtkCallbackCommand>> observers;
    const auto stopped = [&] {
        return erosionStage.stopped || cubesStage.stopped || piecesStage.stopped;
    };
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
    auto facing = vtkSmartPointer<vtkReverseSense>::New();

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
        // Voxels of the eroded core drop by 1, below the iso value of a
        // volume of values from 0 to 1: an inner surface forms about half
        // the kernel size inside the outer one.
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
        if (progress && !progress(erosionStage.to)) return;
        difference->SetInputConnection(0, padded->GetOutputPort());
        if (fast) {
            difference->SetInputData(1, fast);
        } else {
            eroded->SetInputConnection(mask->GetOutputPort());
            eroded->SetKernelSize(kernelSize->x, kernelSize->y, kernelSize->z);
            WatchStage(eroded, erosionStage, observers);
            difference->SetInputConnection(1, eroded->GetOutputPort());
        }
        difference->SetOperationToSubtract();
        // The wall is the voxels at or above the value once the core is
        // taken away; the largest piece of it is kept whole, outer and inner
        // skins together (ShellRegions.h). One contour, at the value: a
        // second at 0 would double every inner skin, since the difference
        // falls through both from the wall to the core.
        difference->Update();
        if (stopped()) return;
        auto wall = vtkSmartPointer<vtkImageData>::New();
        wall->ShallowCopy(difference->GetOutput());
        // A cavity smaller than the wall's own kernel is no hollow the
        // erosion made: the scan's noise, a bubble in the print.
        const std::int64_t kernelVoxels =
            std::int64_t(3.14159265358979 / 6.0 * double(kernelSize->x) * kernelSize->y * kernelSize->z);
        if (largestOnly) static_cast<void>(KeepLargestSolidRegion(wall, isoValue, kernelVoxels));
        if (progress && !progress(cubesStage.from)) return;
        cubes->SetInputData(wall);
        cubes->SetNumberOfContours(1);
        cubes->SetValue(0, isoValue);
    } else {
        // The filter starts with one contour at 0; the iso value is added as
        // the second, so both levels are extracted.
        cubes->SetInputConnection(last->GetOutputPort());
        cubes->SetValue(1, isoValue);
    }
    cubes->SetLocator(vtkSmartPointer<vtkMergePoints>::New());
    cubes->ComputeNormalsOn();
    cubes->ComputeGradientsOff();
    cubes->ComputeScalarsOff();
    WatchStage(cubes, cubesStage, observers);
    last = cubes;

    if (largestOnly && !kernelSize) {
        // Every piece coloured by its number first, to measure what each
        // encloses; then only the piece enclosing the most. Counting cells
        // would keep a lung's speckle over the body's outer surface.
        auto pieces = vtkSmartPointer<vtkPolyDataConnectivityFilter>::New();
        pieces->SetInputConnection(cubes->GetOutputPort());
        pieces->SetExtractionModeToAllRegions();
        pieces->ColorRegionsOn();
        WatchStage(pieces, piecesStage, observers);
        pieces->Update();
        if (stopped()) return;
        const std::vector<double> volumes = EnclosedVolumes(pieces->GetOutput(), pieces->GetNumberOfExtractedRegions());
        int kept = 0;
        for (std::size_t i = 1; i < volumes.size(); ++i)
            if (std::abs(volumes[i]) > std::abs(volumes[std::size_t(kept)])) kept = int(i);
        largest->SetInputConnection(cubes->GetOutputPort());
        largest->SetExtractionModeToSpecifiedRegions();
        largest->InitializeSpecifiedRegionList();
        largest->AddSpecifiedRegion(kept);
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
        // A mirroring placement turns every triangle's winding inside out:
        // the cells are turned back so the surface faces outward again (its
        // normals, carried by the inverse transpose, already do).
        if (transform->GetMatrix()->Determinant() < 0.0) {
            facing->SetInputConnection(last->GetOutputPort());
            facing->ReverseCellsOn();
            facing->ReverseNormalsOff();
            last = facing;
        }
    }
    last->Update();
    if (stopped()) return;
    SetMesh(vtkPolyData::SafeDownCast(last->GetOutputDataObject(0)), true);
    if (progress) progress(1.0);
}
