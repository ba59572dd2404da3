// The volume's voxels seen as a VTK image, for meshes, mesh export and stencils.
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkImageImport.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>
#include <vtkType.h>

#include <map>
#include <mutex>

#include "volume/data/BasicVolumeTexture.h"

namespace {

// VTK frees imported memory through a plain function given only the data
// pointer, so the owners of exported voxels wait here, keyed by that
// pointer, until the last array sharing them lets go.
std::mutex exportLock;
std::multimap<const void*, std::shared_ptr<const void>> exportOwners;

void ReleaseExportedVoxels(void* data) {
    std::shared_ptr<const void> owner;
    {
        std::lock_guard guard(exportLock);
        auto found = exportOwners.find(data);
        if (found == exportOwners.end()) return;
        owner = std::move(found->second);
        exportOwners.erase(found);
    }
    // The volume may die here: outside the lock, its destructor is free to export again.
}

}  // namespace

vtkSmartPointer<vtkImageData> BasicVolumeTexture::ToVtkImage(Pointer volume) {
    if (!volume || volume->voxels.empty()) return nullptr;
    std::lock_guard guard(volume->lock);
    const glm::ivec3 d = volume->dimensions;
    auto import = vtkSmartPointer<vtkImageImport>::New();
    import->SetDataSpacing(volume->spacing.x, volume->spacing.y, volume->spacing.z);
    import->SetDataOrigin(0.0, 0.0, 0.0);
    import->SetWholeExtent(0, d.x - 1, 0, d.y - 1, 0, d.z - 1);
    import->SetDataExtentToWholeExtent();
    import->SetDataScalarType(VTK_FLOAT);
    import->SetNumberOfScalarComponents(1);
    float* data = volume->voxels.data();
    import->SetImportVoidPointer(data, 1);
    import->Update();
    vtkSmartPointer<vtkImageData> image = import->GetOutput();

    // Hand the memory to the array with a release function that lets go of
    // the volume, so the image keeps it alive however long it lives.
    vtkDataArray* scalars = image->GetPointData()->GetScalars();
    {
        std::lock_guard exportGuard(exportLock);
        exportOwners.emplace(data, volume);
    }
    scalars->SetVoidArray(data, scalars->GetNumberOfValues(), 0, vtkAbstractArray::VTK_DATA_ARRAY_USER_DEFINED);
    scalars->SetArrayFreeFunction(ReleaseExportedVoxels);
    return image;
}
