/*
 * Shows the highlight text on a label fixed to the headset: each content draw fetches the text,
 * sizes the panel and rewrites the local matrix from the headset pose before the base class draws.
 */
#include "vr/panels/Tooltip3D.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>

#include "gl/window/GLState.h"
#include "volume/elements/HighlightText.h"
#include "vr/input/TrackedDevices.h"

Tooltip3D::Tooltip3D(Control3D* parent, const glm::mat4& local) : Label3D(parent, local) {}

bool Tooltip3D::IsHidden() const { return Label3D::IsHidden() || GetHighlightText().empty(); }

void Tooltip3D::DrawContent(const glm::mat4&) {
    const GL::AttribGuard attributes(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    Text = GetHighlightText();
    Size = GetTextSize() + glm::vec2(kPadding);
    vr::VRControllerState001_t state{};
    vr::TrackedDevicePose_t pose{};
    // Without a headset pose the tooltip stays where it was.
    if (GetDeviceStateWithPose(0, state, pose)) {
        const glm::mat4 head = ConvertPoseMatrix(pose.mDeviceToAbsoluteTracking);
        // Translating after the head matrix moves along the headset's own axes: a Size.y of 0.1
        // gives 0.15 up.
        SetLocalMatrix(glm::translate(head, glm::vec3(0.0f, kOffsetUp - Size.y, kOffsetAhead)));
    }
    // The pose is already absolute, so the local matrix serves as the world matrix and the one
    // passed in is ignored.
    Label3D::DrawContent(GetLocalMatrix());
}

Control3DHits Tooltip3D::Pick(std::int32_t, const glm::mat4&, const glm::vec4&, const glm::vec4&) { return {}; }

void Tooltip3D::OnHoverEnter(std::int32_t) {}
void Tooltip3D::OnHoverLeave(std::int32_t) {}

glm::vec4 Tooltip3D::GetBorderColor() const { return Menu3D::GetBorderColor(); }

void Tooltip3D::DrawBackground(const glm::mat4& world) {
    // The depth mask belongs to GL_DEPTH_BUFFER_BIT, not to GL_ENABLE_BIT.
    const GL::AttribGuard attributes(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    Label3D::DrawBackground(world);
}
