#pragma once
// A label that highlights while the ray rests on it and fires its click
// callable on a touchpad click of a pointing controller, or when gazed at
// (dwell) for more than two seconds.
#include <functional>
#include <mutex>

#include "vr/panels/Label3D.h"

class Button3D : public Label3D {
public:
    Button3D(Control3D* parent, const glm::mat4& local);

    glm::vec4 GetBorderColor() const override;
    // Color, its value pulsing once a second while hovered.
    glm::vec4 GetFillColor() const override;

    // Stores the callable and registers the click handlers (once per call:
    // give a button its handler once). Any thread.
    void SetClickHandler(std::function<void()> onClick);

    // The fill at a hover time, for the pulse.
    static glm::vec4 PulsedColor(const glm::vec4& color, std::int32_t hoverTimeMs);

private:
    bool HandleGaze();
    bool HandleController(const vr::VREvent_t& event, const vr::VRControllerState001_t& state);
    std::function<void()> ClickHandler() const;

    mutable std::mutex clickLock_;
    std::function<void()> onClick_;
};
