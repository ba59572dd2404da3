/*
 * Makes the frame that carries the body-area scene and keeps it and the tooltip at the head of the
 * root's children.
 */
#include <glm/mat4x4.hpp>

#include "vr/controls/PrimaryControl3D.h"
#include "vr/panels/Tooltip3D.h"
#include "vr/scene/VRDocument.h"
#include "vr/scene/VolumeFrame3D.h"

std::shared_ptr<VolumeFrame3D> VRDocument::BuildVolumeFrame() {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    if (!root) return nullptr;
    auto frame = Control3D::Make<VolumeFrame3D>(nullptr, glm::mat4(1.0f));
    frame->Size = glm::vec2(0.0f, 0.0f);
    root->AddChild(frame);
    return frame;
}

void VRDocument::BringSceneToFront() {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    if (!root) return;
    // The order matters: the tooltip is moved last and so ends up before the frame.
    if (VolumeFrame) root->MoveChildToFront(VolumeFrame);
    if (Tooltip) root->MoveChildToFront(Tooltip);
}
