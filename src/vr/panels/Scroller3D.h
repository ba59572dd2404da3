#pragma once
// A vertical scroll bar. Its thumb shows a fraction its owner holds, 0 at
// the top and 1 at the bottom. A pointing controller's trigger captures the
// bar (the hover freezes on it and the controllers hide their overlays);
// the touchpad then scrolls it, faster the further the thumb is from the
// pad's centre line, upper half towards the top; the next trigger press
// lets it go.
#include <functional>
#include <mutex>

#include "vr/panels/Menu3D.h"

class Scroller3D : public Menu3D {
public:
    using Getter = std::function<float()>;
    using Setter = std::function<void(float fraction, float change)>;

    Scroller3D(Control3D* parent, const glm::mat4& local);

    // The thumb, 2.5 mm in front of the bar. Main thread.
    void DrawContent(const glm::mat4& world) override;
    // Green while captured, pulsing while hovered, else Color.
    glm::vec4 GetFillColor() const override;

    // Stores both and registers the controller handler; call once. An empty
    // getter reads 0 and an empty setter is not called. Any thread.
    void SetCallbacks(Getter getter, Setter setter);
    // The owner's fraction (0 without a getter), not clamped.
    float GetFraction() const;
    // The owner's setter as given (may be empty).
    Setter GetSetter() const;
    // Captured: the root carries and hovers this bar.
    bool IsCaptured() const;
    // The thumb's lower left, lower right, upper right, upper left corners.
    std::array<glm::vec4, 4> GetThumbCorners(const glm::mat4& matrix) const;

    bool HandleControllerEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                               const vr::VRControllerState001_t& state);

    float ThumbHeight = 0.05f;

private:
    mutable std::mutex callbackLock_;
    Getter getter_;
    Setter setter_;
};
