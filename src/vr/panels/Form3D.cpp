/*
 * Lets a controller pick up a panel, carry it and put it down. An event first passes
 * TakeTriggerEvent, then its pose becomes a ray that is tested against the handle square. A
 * trigger press starts or ends the carry through the root's Carrying flag; during the carry the
 * holding device's pose, combined with the GrabOffset worked out at the press, is written to the
 * attached matrix.
 */
#include "vr/panels/Form3D.h"

#include <memory>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/ControllerChecks.h"

namespace {

constexpr int kCarryKey = 175;
constexpr std::uint64_t kTrigger = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Trigger);

}  // namespace

Form3D::Form3D(Control3D* parent, const glm::mat4& local) : Menu3D(parent, local) {}

void Form3D::RegisterHandlers() {
    const std::weak_ptr<Form3D> weak = std::static_pointer_cast<Form3D>(shared_from_this());
    RememberRegistration(Interaction3D::GetInstance()->AddControllerHandler(
        kCarryKey, [weak](const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                          const vr::VRControllerState001_t& state) {
            const std::shared_ptr<Form3D> self = weak.lock();
            return self && self->HandleControllerEvent(event, pose, state);
        }));
}

void Form3D::DrawContent(const glm::mat4&) {}

glm::vec4 Form3D::GetBorderColor() const {
    if (handleHovered_) return glm::vec4(0.2f, 0.2f, 0.2f, 1.0f);
    return Menu3D::GetBorderColor();
}

glm::vec4 Form3D::GetFillColor() const {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    // Carrying belongs to the root and not to one window, so the hover check picks out the window
    // it applies to.
    if (root && root->Carrying && root->GetHovered() == this) return glm::vec4(0.75f, 0.75f, 0.75f, 1.0f);
    return Color;
}

std::array<glm::vec4, 4> Form3D::GetHandleCorners(const glm::mat4& m) const {
    const float left = -Size.x / 2.0f;
    const float top = Size.y / 2.0f;
    return {m * glm::vec4(left, top - kHandleSide, 0.0f, 1.0f), m * glm::vec4(left + kHandleSide, top - kHandleSide, 0.0f, 1.0f),
            m * glm::vec4(left + kHandleSide, top, 0.0f, 1.0f), m * glm::vec4(left, top, 0.0f, 1.0f)};
}

bool Form3D::HitHandle(const glm::mat4& world, const glm::vec4& origin, const glm::vec4& direction,
                       glm::vec4& hit) const {
    return IntersectQuad(GetHandleCorners(world), origin, direction, hit);
}

bool Form3D::HandleControllerEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                                   const vr::VRControllerState001_t& state) {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    const std::uint32_t device = event.trackedDeviceIndex;
    const std::int32_t d = std::int32_t(device);
    const bool trigger = (state.ulButtonPressed & kTrigger) != 0;
    // An event turned down here leaves handleHovered_ as it was.
    if (!TakeTriggerEvent(device, trigger)) return false;

    const glm::mat4 poseMatrix = ConvertPoseMatrix(pose.mDeviceToAbsoluteTracking);
    const glm::vec4 origin = poseMatrix * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // Both points have w = 1, so their difference has w = 0 and is a pure direction; the length of
    // 100 drops out in the normalising.
    const glm::vec4 direction = glm::normalize(poseMatrix * glm::vec4(0.0f, 0.0f, -100.0f, 1.0f) - origin);
    glm::vec4 hit;
    const bool onHandle = HitHandle(GetWorldMatrix(), origin, direction, hit);
    handleHovered_ = onHandle;

    if (trigger && GrabbingDevice == -1) {
        // The device stays recorded until its trigger is let go, also when
        // this press ends a carry: a held trigger must not take the window
        // up again at the next pass.
        GrabbingDevice = d;
        // A press on the carried window puts it down whether or not the ray meets the handle: the
        // flag is cleared and the attached matrix keeps its last value.
        if (root->Carrying && root->GetHovered() == this) {
            root->Carrying = false;
        } else if (onHandle) {
            const float distance = glm::distance(glm::vec3(origin), glm::vec3(hit));
            // The offset is the handle centre's position negated, then moved out along the ray
            // (-z). For a Size of 1 by 0.6 the centre is at (-0.45, 0.25), so the offset is (0.45,
            // -0.25, -distance) and the centre comes to lie on the ray.
            GrabOffset = glm::translate(glm::mat4(1.0f), glm::vec3(Size.x / 2.0f - kHandleSide / 2.0f,
                                                                   kHandleSide / 2.0f - Size.y / 2.0f, -distance));
            SetLocalMatrix(glm::mat4(1.0f));
            root->Carrying = true;
        }
    }

    if (root->Carrying && root->GetHovered() == this && GrabbingDevice == d) {
        SetAttachedMatrix(poseMatrix * GrabOffset);
        return true;
    }
    return false;
}
