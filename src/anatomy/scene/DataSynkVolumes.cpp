// The structure menu's two volume actions: the volume of a structure and
// the stencil volume cut from the first scan by a structure's mesh.
#include <cstdio>
#include <mutex>

#include <vtkImageData.h>
#include <vtkSmartPointer.h>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "gui/forms/MessageBoxForm.h"
#include "volume/data/SeriesVolume.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"

namespace {

// Through the message box; without one the log keeps the message.
void Tell(const String& caption, const String& message) {
    if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm)
        box->ShowMessage(caption, message);
    else
        Log(caption + ": " + message);
}

// The placement, value range and levels of the first scan volume, which the
// stencil keeps so that it lies on the scan and reads with its window.
void CopyPlacement(const BasicVolumeTexture& from, BasicVolumeTexture& to) {
    LocalPlacement local;
    glm::dvec4 origin;
    glm::dmat4 fixed;
    std::int32_t levels;
    double minimum, maximum;
    {
        std::lock_guard hold(from.Lock());
        local = from.GetLocalPlacement();
        origin = from.GetOrigin();
        fixed = from.GetFixedMatrix();
        levels = from.levelCount;
        minimum = from.dataMinimum;
        maximum = from.dataMaximum;
    }
    std::lock_guard hold(to.Lock());
    to.SetLocalTransform(local.rotation, local.translation, local.scale, origin);
    to.SetFixedMatrix(fixed);
    to.levelCount = levels;
    to.dataMinimum = minimum;
    to.dataMaximum = maximum;
}

}  // namespace

void DataSynk::ShowElementVolume(const Element* element) {
    if (!element) return;
    char cubicCentimetres[64];
    std::snprintf(cubicCentimetres, sizeof cubicCentimetres, "%f", element->GetVolume() / 1000);
    Tell("Volume Calculations",
         "The volume of '" + element->GetName() + "' is " + cubicCentimetres + " cubic centimeters (cm^3).");
}

void DataSynk::MakeStencilVolume(const Element* element) {
    if (!element) {
        Log("Missing Lookup for Stencil");
        return;
    }
    const std::shared_ptr<BodyArea> area = GetBodyArea();
    if (!area) return;
    const std::shared_ptr<VolumeTexture> volumes = GetVolumeTexture();
    if (!volumes) {
        Log("Missing Volumes for Stencil");
        return;
    }
    const BasicVolumeTexture::Pointer first = volumes->GetFirst().lock();
    if (!first) {
        Log("Missing Texture for Stencil");
        return;
    }
    const vtkSmartPointer<vtkImageData> image = BasicVolumeTexture::ToVtkImage(first);

    // The structures of the body area sit in template space; any other
    // structure is already where the image is.
    glm::dmat4 m(1.0);
    if (area->GetAnatomicalStructures().Contains(element->GetUid()) || element->GetUid() == BodyArea::AnatomyRootUid)
        m = first->GetModelMatrix() * volumes->GetModelMatrix() * area->GetTemplateMatrix();

    const String name = element->GetName();
    const vtkSmartPointer<vtkImageData> stencil = image ? element->Rasterize(image, m) : nullptr;
    const SeriesVolume::Pointer volume =
        stencil ? SeriesVolume::MakeFromVtkImage(stencil, name + " Image Stencil From (" + name + ")") : nullptr;
    if (!volume) {
        Tell("Stencil Error", "Unable to calculate a stencil map for '" + name + "'.");
        return;
    }
    CopyPlacement(*first, *volume);
    volumes->AddVolume(volume);
    volume->lowerThreshold = first->lowerThreshold.load();
    volume->upperThreshold = first->upperThreshold.load();
    volume->transferFunction.SetWindowMinimum(first->transferFunction.GetWindowMinimum());
    volume->transferFunction.SetWindowMaximum(first->transferFunction.GetWindowMaximum());
}
