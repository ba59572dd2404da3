/*
 * Turns controller events into changes of a fraction that lives with the owner, and draws a thumb
 * at that fraction. The bar stores no position: it reads through the getter whenever it draws or
 * scrolls, and hands a new value to the setter. Capture is not stored here either; it is the
 * root's Carrying flag together with the root's hovered control, which the trigger branch sets and
 * the touchpad branch requires. The callback lock guards only the two function objects and is
 * released before either one is called.
 */
#include "vr/panels/Scroller3D.h"

#include <algorithm>
#include <memory>

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "foundation/time/Clock.h"
#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/controls/Programs3D.h"
#include "vr/input/ControllerChecks.h"
#include "vr/input/VRSwitches.h"
#include "vr/panels/Button3D.h"

namespace {

constexpr int kScrollKey = 75;
constexpr std::uint64_t kTrigger = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Trigger);
constexpr std::uint64_t kTouchpad = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Touchpad);

}  // namespace

Scroller3D::Scroller3D(Control3D* parent, const glm::mat4& local) : Menu3D(parent, local) {}

void Scroller3D::SetCallbacks(Getter getter, Setter setter) {
    {
        // The callbacks are stored before the handler is registered, so the first event already
        // finds them.
        std::lock_guard<std::mutex> guard(callbackLock_);
        getter_ = std::move(getter);
        setter_ = std::move(setter);
    }
    // The registered handler holds only a weak pointer, so it does not keep the bar alive, and an
    // event that comes after the bar is gone is answered with false. shared_from_this needs an
    // owning shared pointer, so this cannot be called from the constructor.
    const std::weak_ptr<Scroller3D> weak = std::static_pointer_cast<Scroller3D>(shared_from_this());
    RememberRegistration(Interaction3D::GetInstance()->AddControllerHandler(
        kScrollKey, [weak](const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                           const vr::VRControllerState001_t& state) {
            const std::shared_ptr<Scroller3D> self = weak.lock();
            return self && self->HandleControllerEvent(event, pose, state);
        }));
}

Scroller3D::Setter Scroller3D::GetSetter() const {
    std::lock_guard<std::mutex> guard(callbackLock_);
    return setter_;
}

float Scroller3D::GetFraction() const {
    Getter getter;
    {
        // A copy is taken under the lock and called outside it: the mutex is not recursive, so a
        // getter that came back to GetSetter or SetCallbacks would otherwise deadlock.
        std::lock_guard<std::mutex> guard(callbackLock_);
        getter = getter_;
    }
    return getter ? getter() : 0.0f;
}

bool Scroller3D::IsCaptured() const {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    // Carrying belongs to the root and does not say which control is carried, so the hovered
    // control has to match too.
    return root && root->Carrying && root->GetHovered() == this;
}

glm::vec4 Scroller3D::GetFillColor() const {
    // Tested before the hover, because a captured bar is also the hovered one and would otherwise
    // pulse.
    if (IsCaptured()) return glm::vec4(0.2f, 1.0f, 0.2f, 1.0f);
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    if (root && root->GetHovered() == this) return Button3D::PulsedColor(Color, root->GetHoverTime());
    return Color;
}

std::array<glm::vec4, 4> Scroller3D::GetThumbCorners(const glm::mat4& m) const {
    // The owner's fraction may lie outside [0, 1]; the clamp keeps the thumb's centre on the bar.
    // With Size.y = 1 and ThumbHeight = 0.05, a fraction of 0.25 puts the centre at y = 0.25 and
    // the edges at 0.225 and 0.275. At 0 and 1 half the thumb stands out past the bar's end.
    const float a = std::clamp(GetFraction(), 0.0f, 1.0f);
    const float y = Size.y / 2.0f - Size.y * a;
    const float w = Size.x / 2.0f;
    const float t = ThumbHeight / 2.0f;
    return {m * glm::vec4(-w, y - t, 0.0f, 1.0f), m * glm::vec4(w, y - t, 0.0f, 1.0f),
            m * glm::vec4(w, y + t, 0.0f, 1.0f), m * glm::vec4(-w, y + t, 0.0f, 1.0f)};
}

void Scroller3D::DrawContent(const glm::mat4& world) {
    const std::shared_ptr<glShader> program = PanelProgram();
    if (!program) return;
    const glm::mat4 front = world * glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 0.0025f));
    const std::array<glm::vec4, 4> corners = GetThumbCorners(front);
    // Every corner colour has alpha 0: only the black outline shows.
    const std::array<glm::vec4, 4> colors = {glm::vec4(0.0f, 0.0f, 0.0f, 0.0f), glm::vec4(0.0f, 0.0f, 1.0f, 0.0f),
                                             glm::vec4(1.0f, 0.0f, 0.0f, 0.0f), glm::vec4(0.0f, 1.0f, 0.0f, 0.0f)};
    glUseProgram(program->GetProgram());
    CurrentProgramId = program->GetProgram();
    glUniform4fv(0, 4, glm::value_ptr(corners[0]));
    glUniform4fv(4, 4, glm::value_ptr(colors[0]));
    glUniform2f(10, Size.x, ThumbHeight);
    glUniform4f(12, 0.0f, 0.0f, 0.0f, 1.0f);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glUseProgram(0);
    CurrentProgramId = 0;
}

bool Scroller3D::HandleControllerEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t&,
                                       const vr::VRControllerState001_t& state) {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    const std::uint32_t device = event.trackedDeviceIndex;
    const std::int32_t d = std::int32_t(device);
    const bool trigger = (state.ulButtonPressed & kTrigger) != 0;
    if (!TakeTriggerEvent(device, trigger)) return false;

    if (trigger) {
        // One press toggles the capture once: the device stays recorded while its trigger is held,
        // so further events of the same press change nothing. A second controller's trigger is
        // also swallowed until the first is let go, when TakeTriggerEvent frees the record.
        if (GrabbingDevice == -1) {
            GrabbingDevice = d;
            if (IsCaptured()) {
                root->Carrying = false;
                ShowControllerOverlays = true;
            } else {
                root->Carrying = true;
                ShowControllerOverlays = false;
            }
        }
        return true;
    }
    // Scrolling needs the touchpad pressed, not merely touched; other events are left to other
    // handlers.
    if (!IsCaptured() || (state.ulButtonPressed & kTouchpad) == 0) return false;

    // The last pass's time is kept in whole milliseconds: the time now is
    // cut the same way, or every pass would add the cut-off fraction and
    // the bar would scroll faster the more often the passes run.
    const double seconds =
        double(std::int32_t(MonotonicMilliseconds()) - Interaction3D::GetInstance()->LastPassTime.load()) / 1000.0;
    // Dividing by the height makes the thumb move at y / 2 metres per second on a bar of any
    // height. With Size.y = 1, a pad value of 0.5 held for 0.1 s takes the fraction from 0.5 to
    // 0.475, towards the top; a negative pad value moves it down.
    const float old = GetFraction();
    const float fraction =
        std::clamp(float(double(old) - seconds * double(state.rAxis[0].y) / (2.0 * double(Size.y))), 0.0f, 1.0f);
    // At an end stop the clamp gives the old value back and the setter is not called.
    if ((old - fraction) * (old - fraction) > 0.0f) {
        Setter setter;
        {
            std::lock_guard<std::mutex> guard(callbackLock_);
            setter = setter_;
        }
        if (setter) setter(fraction, fraction - old);
    }
    return true;
}
