/*
 * Turns the root's hover state and controller input into a pulsing fill and clicks.
 * SetClickHandler stores the callable and registers a gaze handler and a controller handler, which
 * both check that the root reports this button as hovered before they act. The callable is copied
 * under clickLock_ and run after the lock is released, so it may itself call SetClickHandler. The
 * dwell latch and the time of the last controller click are shared by all buttons, so a click on
 * one can hold back a click on another.
 */
#include "vr/panels/Button3D.h"

#include <atomic>
#include <cmath>

#include <glm/gtx/color_space.hpp>

#include "foundation/time/Clock.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/ControllerChecks.h"

namespace {

constexpr int kClickKey = 100;
constexpr std::int32_t kDwellMs = 2000;
constexpr std::int32_t kClickIntervalMs = 500;

// One dwell gives one click: set by a dwell click, cleared when a button
// is hovered for a shorter time. Shared by all buttons.
std::atomic<bool> g_dwellLatch{false};

// The last controller click through any button. It starts when a button's
// controller handler first runs, so a click right after that is refused.
std::atomic<std::int32_t>& LastControllerClick() {
    static std::atomic<std::int32_t> stamp{std::int32_t(MonotonicMilliseconds())};
    return stamp;
}

constexpr std::uint64_t kTouchpad = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Touchpad);
constexpr std::uint64_t kTrigger = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Trigger);

}  // namespace

Button3D::Button3D(Control3D* parent, const glm::mat4& local) : Label3D(parent, local) {}

glm::vec4 Button3D::GetBorderColor() const { return Menu3D::GetBorderColor(); }

// The sine runs through half a wave per second, so the value only rises above the base colour: by
// 0 at 0 ms, by 0.2 at 500 ms, and back to 0 as the next second starts. Alpha is kept.
glm::vec4 Button3D::PulsedColor(const glm::vec4& color, std::int32_t hoverTimeMs) {
    glm::vec3 hsv = glm::hsvColor(glm::vec3(color));
    const float phase = float(hoverTimeMs % 1000) / 1000.0f;
    hsv.z += 0.2f * std::sin(3.14159265f * phase);
    return glm::vec4(glm::rgbColor(hsv), color.a);
}

glm::vec4 Button3D::GetFillColor() const {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    if (!root || root->GetHovered() != this) return Color;
    return PulsedColor(Color, root->GetHoverTime());
}

void Button3D::SetClickHandler(std::function<void()> onClick) {
    {
        std::lock_guard<std::mutex> guard(clickLock_);
        onClick_ = std::move(onClick);
    }
    const std::shared_ptr<Interaction3D> registry = Interaction3D::GetInstance();
    // The button must already be owned by a shared_ptr, so this cannot run in a constructor. The
    // weak pointer keeps the handlers from holding the button alive; once it is gone they return
    // false.
    const std::weak_ptr<Button3D> weak = std::static_pointer_cast<Button3D>(shared_from_this());
    RememberRegistration(registry->AddRawHandler(kClickKey, [weak](const vr::VREvent_t&, const vr::TrackedDevicePose_t&) {
        const std::shared_ptr<Button3D> self = weak.lock();
        return self && self->HandleGaze();
    }));
    RememberRegistration(registry->AddControllerHandler(
        kClickKey, [weak](const vr::VREvent_t& event, const vr::TrackedDevicePose_t&,
                          const vr::VRControllerState001_t& state) {
            LastControllerClick();
            const std::shared_ptr<Button3D> self = weak.lock();
            return self && self->HandleController(event, state);
        }));
}

std::function<void()> Button3D::ClickHandler() const {
    std::lock_guard<std::mutex> guard(clickLock_);
    return onClick_;
}

bool Button3D::HandleGaze() {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    if (root->GetHovered() != this) return false;
    const std::function<void()> onClick = ClickHandler();
    if (root->GetHoverTime() > kDwellMs && onClick) {
        // exchange returns the old value: the first pass beyond 2000 ms finds false and clicks,
        // later passes find true and stop here.
        if (g_dwellLatch.exchange(true)) return false;
        onClick();
        return true;
    }
    g_dwellLatch = false;
    return false;
}

bool Button3D::HandleController(const vr::VREvent_t& event, const vr::VRControllerState001_t& state) {
    // The interval starts at the first run of any button's handler, whether
    // or not that run clicks.
    std::atomic<std::int32_t>& last = LastControllerClick();
    if (PrimaryControl3D::GetInstance()->GetHovered() != this) return false;
    if (event.trackedDeviceIndex == 0 || !IsPointingController(event.trackedDeviceIndex)) return false;
    const bool aimed = (state.ulButtonTouched & kTouchpad) != 0 || (state.ulButtonPressed & kTrigger) != 0;
    if (!aimed || (state.ulButtonPressed & kTouchpad) == 0) return false;
    const std::function<void()> onClick = ClickHandler();
    if (!onClick) return false;
    const std::int32_t now = std::int32_t(MonotonicMilliseconds());
    // At 500 ms after the last click a press is still refused, at 501 ms it fires. A refused press
    // returns true as well, like one that clicked.
    if (now - last.load() > kClickIntervalMs) {
        last = now;
        onClick();
    }
    return true;
}
