#include "filters/library/MeshFilterRun.h"

#include <vtkBoundingBox.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "filters/registry/FilterRun.h"
#include "filters/registry/FilterTask.h"
#include "foundation/logging/Log.h"
#include "gl/meshes/ComplexObject.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace {

// Kind of a mesh computed from an image.
constexpr std::uint8_t CalculatedMeshKind = 4;

String FormatCorner(const double* p) {
    return "(" + String::Format("%f", p[0]) + ", " + String::Format("%f", p[1]) + ", " + String::Format("%f", p[2]) +
           ")";
}

String BoundsText(const vtkBoundingBox& box) {
    return "[" + FormatCorner(box.GetMinPoint()) + "] - [" + FormatCorner(box.GetMaxPoint()) + "]";
}

vtkSmartPointer<vtkTransform> ToVtkTransform(const glm::dmat4& m) {
    auto matrix = vtkSmartPointer<vtkMatrix4x4>::New();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) matrix->SetElement(row, column, m[column][row]);
    auto transform = vtkSmartPointer<vtkTransform>::New();
    transform->SetMatrix(matrix);
    return transform;
}

String ResultName(const MeshFilterSettings& settings) {
    String name = "Marching Cubes [Isosurface=" + String::Format("%f", settings.isoValue);
    if (settings.wallMillimetres >= 0.0) name += ", Wall Thickness=" + String::Format("%f", settings.wallMillimetres);
    return name + "]";
}

}  // namespace

bool HasVoxelsOnBothSides(const BasicVolumeTexture& volume, double isoValue) {
    std::lock_guard guard(volume.Lock());
    // Without voxels in memory the pipeline decides.
    if (volume.voxels.empty()) return true;
    bool above = false;
    bool below = isoValue > 0.0;
    for (const float value : volume.voxels) {
        if (double(value) >= isoValue)
            above = true;
        else
            below = true;
        if (above && below) return true;
    }
    return false;
}

glm::ivec3 ErosionKernel(double wallMillimetres, const glm::dvec3& spacing) {
    glm::ivec3 kernel;
    for (int axis = 0; axis < 3; ++axis)
        kernel[axis] = std::max(2, static_cast<int>(std::trunc(2.0 * wallMillimetres / spacing[axis])) + 1);
    return kernel;
}

glm::dmat4 MeshPlacement(const BasicVolumeTexture& volume, bool halfVoxel) {
    const glm::dvec3 h(volume.GetHalfExtent());
    const glm::dmat4 model = volume.GetModelMatrix();
    // The model matrix's flat elements 0-2, 4-6, 8-10 are L's rows; GLM
    // stores by column, so model[i][j] lands at L's row i, column j.
    glm::dmat4 turn(1.0);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) turn[column][row] = model[row][column];
    glm::dmat4 placement = glm::translate(glm::dmat4(1.0), h) * turn * glm::translate(glm::dmat4(1.0), -h);
    if (halfVoxel) placement = placement * glm::translate(glm::dmat4(1.0), glm::dvec3(volume.spacing) * 0.5);
    return placement;
}

void RunMeshFilter(const ParameterMap& parameters, const MeshFilterSettings& settings) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    // Voxels outside the input's mask texture are 0 in the working copy,
    // which is never added to the scene. The mask is read from its texture.
    BasicVolumeTexture::Pointer working;
    OnFilterMainThread([&] { working = input->MakeMasked("Marching Cubes"); });
    if (!working) return;
    if (FilterComponentCount(*working) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    const bool shell = settings.wallMillimetres >= 0.0;
    // A surface needs voxels on both sides of the value (the border of
    // zeros counts as below a positive one). Without, the pipeline would
    // only log VTK's complaints about empty data; the export says why it
    // has nothing to give.
    if (!HasVoxelsOnBothSides(*working, settings.isoValue)) {
        if (shell) ShowFilterMessage(FilterMessages::ErrorCaption, NothingToExport);
        return;
    }
    const vtkSmartPointer<vtkImageData> image = BasicVolumeTexture::ToVtkImage(working);
    if (!image) return;
    const vtkSmartPointer<vtkTransform> transform = ToVtkTransform(MeshPlacement(*input, shell));
    const ComplexObject::IsosurfaceProgress progress = [](double fraction) {
        ReportFilterProgress(fraction);
        return !FilterRunAbandoned();
    };
    const ComplexObject::Pointer mesh =
        shell ? std::make_shared<ComplexObject>(image, settings.isoValue,
                                                ErosionKernel(settings.wallMillimetres, working->spacing),
                                                transform.Get(), settings.largestOnly, progress)
              : std::make_shared<ComplexObject>(image, settings.isoValue, transform.Get(), settings.largestOnly,
                                                progress);
    if (!mesh->HasGeometry()) {
        if (shell && !FilterRunAbandoned()) ShowFilterMessage(FilterMessages::ErrorCaption, NothingToExport);
        return;
    }
    Log("Object: " + BoundsText(mesh->GetBounds()));
    OnFilterMainThread([&] {
        Element* element = input->GetElementGroup().FindOrCreateElement(ResultName(settings));
        if (!element) return;
        Element::AttachObject(element, mesh, CalculatedMeshKind);
        Element::SetVisible(element, {true, true, true});
        const Color colour = Color::FromHex(settings.colourHex);
        element->SetTableColor(colour);
        element->SetColor(colour);
    });
}
