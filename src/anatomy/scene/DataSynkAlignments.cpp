// Resetting and reorienting the alignment of the reference anatomy with the
// scans.
#include <memory>
#include <utility>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "volume/set/VolumeTexture.h"

void DataSynk::ResetAlignments() {
    // Copies of the slots: ChangeBodyArea may empty them on the main thread
    // meanwhile, and the copies keep what is reset alive until done.
    if (const std::shared_ptr<VolumeTexture> volumes = GetVolumeTexture()) volumes->ResetTransform();
    if (const std::shared_ptr<BodyArea> area = GetBodyArea()) area->ResetAlignment();
}

void DataSynk::ReplaceScene(std::shared_ptr<BodyArea> area, std::shared_ptr<VolumeTexture> volumes) {
    bodyArea_.Set(std::move(area));
    volumes_.Set(std::move(volumes));
}

namespace {

// The view transform that undoes a rotation and a translation, scale 1,
// then the click position at the origin.
void Reorient(BodyArea& area, const glm::dmat4& rotation, const glm::dvec4& translation) {
    area.SetViewTransform(glm::inverse(rotation), -translation, 1.0);
    area.SetClickPosition(glm::dvec4(0.0, 0.0, 0.0, 1.0));
}

}  // namespace

void DataSynk::ReorientToBodyArea() {
    const std::shared_ptr<BodyArea> area = GetBodyArea();
    if (!area) return;
    const BodyArea::TemplateTransform templ = area->GetTemplateTransform();
    Reorient(*area, templ.rotation, templ.translation);
}

void DataSynk::ReorientToImages() {
    const std::shared_ptr<BodyArea> area = GetBodyArea();
    const std::shared_ptr<VolumeTexture> volumes = GetVolumeTexture();
    if (!area || !volumes) return;
    const VolumeTexture::GlobalTransform global = volumes->GetGlobalTransform();
    Reorient(*area, global.rotation, global.translation);
}
