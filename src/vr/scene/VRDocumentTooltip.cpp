/*
 * Makes the scene's tooltip with its font, colours and size, and hangs it under the root of the 3D
 * interface.
 */
#include <glm/mat4x4.hpp>

#include "gui/fonts/FontLibrary.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/panels/Tooltip3D.h"
#include "vr/scene/VRDocument.h"

std::shared_ptr<Tooltip3D> VRDocument::BuildTooltip() {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    if (!root) return nullptr;
    auto tooltip = Control3D::Make<Tooltip3D>(nullptr, glm::mat4(1.0f));
    tooltip->TextFont = FontLibrary::Instance()->GetFont("Arial", 32, 6);
    tooltip->TextColor = glm::vec4(0.9f, 0.9f, 0.9f, 1.0f);
    tooltip->Color = glm::vec4(0.1f, 0.1f, 0.1f, 1.0f);
    tooltip->Size = glm::vec2(0.4f, 0.1f);
    // Added last, so the tree receives it with its font and size already set.
    root->AddChild(tooltip);
    return tooltip;
}
