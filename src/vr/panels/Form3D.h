#pragma once
// A window: a panel the user carries by the 0.1 m square at its top left
// corner. A pointing controller's trigger on that handle hangs the window on
// the controller's ray at the distance of the hit; the root's carrying flag
// then freezes the hover on the window until the next trigger press.
#include <array>
#include <atomic>

#include "vr/panels/Menu3D.h"

class Form3D : public Menu3D {
public:
    Form3D(Control3D* parent, const glm::mat4& local);

    // A window draws only its panel; its children draw the content.
    void DrawContent(const glm::mat4& world) override;
    // Dark (0.2) while a ray rests on the handle.
    glm::vec4 GetBorderColor() const override;
    // Light grey (0.75) while carried.
    glm::vec4 GetFillColor() const override;

    // Lower left, lower right, upper right, upper left of the handle square.
    std::array<glm::vec4, 4> GetHandleCorners(const glm::mat4& matrix) const;
    bool HitHandle(const glm::mat4& world, const glm::vec4& origin, const glm::vec4& direction,
                   glm::vec4& hit) const;
    bool IsHandleHovered() const { return handleHovered_; }

    // The carry, for device `event.trackedDeviceIndex`. VR input thread.
    bool HandleControllerEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                               const vr::VRControllerState001_t& state);

    static constexpr float kHandleSide = 0.1f;

protected:
    void RegisterHandlers() override;

private:
    // Written by the input thread, read by the drawing.
    std::atomic<bool> handleHovered_{false};
};
