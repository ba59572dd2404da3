// The tool steps of a controller event, in their fixed order; each step
// looks at the tool itself. Scene values are read and written through the
// live draw settings, never held between events.
#include <algorithm>
#include <cstdio>

#include <glm/geometric.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "vr/input/ControllerChecks.h"
#include "vr/input/VRSwitches.h"
#include "vr/scene/Controller3D.h"
#include "vr/scene/TrackingConversions.h"
#include "vr/scene/VRDocument.h"
#include "volume/set/VolumeTexture.h"

namespace {

String OneDecimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1lf", value);
    return String(text);
}

// Device and place together make the key, so each controller and each call place is debounced on
// its own: device 3 at place 1365 gives "3Controller3D::HandleControllerEvent(1365) : ".
String DebounceKey(std::uint32_t device, int place) {
    return String(std::to_string(device).c_str()) + "Controller3D::HandleControllerEvent(" +
           std::to_string(place).c_str() + ") : ";
}

// The ray runs along the pose's negative z axis, so distance 0 is the pose's own origin. The w of
// 1 lets the pose's translation take effect.
glm::vec4 RayPoint(const glm::mat4& pose, float distance) { return pose * glm::vec4(0.0f, 0.0f, -distance, 1.0f); }

// The length of the volume set's largest sizes (millimetres); 0 without a set.
double LargestVolumeSize() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr;
    return volumes ? glm::length(volumes->GetMaxSize()) : 0.0;
}

// Sets a switch of the settings to its opposite and answers the new state.
bool Toggle(bool CurrentDrawSettings::*field) {
    // The new state is captured inside the update, so the message built from it matches what this
    // call wrote even if the setting changes again afterwards.
    bool now = false;
    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        s.*field = !(s.*field);
        now = s.*field;
    });
    return now;
}

String EnabledText(const char* what, bool on) { return String(what) + (on ? " Enabled" : " Disabled"); }

// The depth tools: value += K dt y / 5 within 0..limit x K, K the volume
// set's size; without a set the value stays. The message shows the value.
void AdjustDepth(float CurrentDrawSettings::*field, double limitFactor, double dt, float y, const char* label,
                 Controller3D& controller) {
    const double k = LargestVolumeSize();
    float value = 0.0f;
    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        // With K = 400, dt = 0.01 and y = 1 the step is 400 x 0.01 / 5 = 0.8, and a limit factor
        // of 3 caps the value at 1200. Without the test on k the range would shrink to 0..0 and
        // wipe the stored value.
        if (k > 0.0) s.*field = float(std::clamp(double(s.*field) + k * dt * y / 5.0, 0.0, limitFactor * k));
        value = s.*field;
    });
    controller.ShowMessage(String(label) + OneDecimal(value) + " mm");
}

}  // namespace

// A pressed touchpad changes values at a rate scaled by dt, while a long press flips a switch or
// jumps to a preset. Tool and touchpad state are read once here, so the steps in this body agree
// on them; StepPen reads Tool again for itself.
void Controller3D::RunTools(const ToolInput& in, const std::shared_ptr<BodyArea>& area) {
    const std::int32_t tool = Tool;
    const bool pressed = TouchpadPressed;
    const bool touched = TouchpadTouched;

    if (tool == ToolConfocal) {
        if (pressed) AdjustDepth(&CurrentDrawSettings::Confocal, 1.0, in.dt, in.y, "Confocal: ", *this);
        if (in.longPress) ShowMessage(EnabledText("Confocal", Toggle(&CurrentDrawSettings::UseConfocal)));
    }
    if (tool == ToolNearPlane) {
        if (pressed) AdjustDepth(&CurrentDrawSettings::NearPlane, 3.0, in.dt, in.y, "Near Plane: ", *this);
        if (in.longPress) ShowMessage(EnabledText("Near Plane", Toggle(&CurrentDrawSettings::UseNearPlane)));
    }
    if (tool == ToolClipSphere) {
        if (pressed) {
            // The y axis moves the sphere along the ray and the x axis resizes it: with dt = 0.1 a
            // full deflection of 1 adds 0.01 to the distance and 5 to the radius.
            ClipSphereDistance = std::clamp(float(ClipSphereDistance + in.dt * in.y / 10.0), 0.0f, 1.0f);
            CurrentSettings.Update([&](CurrentDrawSettings& s) {
                s.ClipSphereRadius = std::clamp(float(s.ClipSphereRadius + in.dt * in.x * 100.0 * 0.5), 0.0f, 100.0f);
            });
        }
        if (touched) {
            // The centre is kept in scene space and follows the controller for as long as the pad
            // is touched. The QUV sphere below stores its centre in template space instead, where
            // the structure search takes it.
            const glm::vec4 centre = TrackingToScene(RayPoint(in.pose, ClipSphereDistance));
            CurrentSettings.Update([&](CurrentDrawSettings& s) { s.ClipSphereCenter = centre; });
        }
        if (in.longPress) ShowMessage(EnabledText("Clip Sphere", Toggle(&CurrentDrawSettings::ClipSphereActive)));
    }
    if (tool == ToolQUVSphere) {
        if (pressed) {
            QUVSphereDistance = std::clamp(float(QUVSphereDistance + in.dt * in.y / 10.0), 0.0f, 1.0f);
            CurrentSettings.Update([&](CurrentDrawSettings& s) {
                s.QUVSphereRadius = std::clamp(float(s.QUVSphereRadius + in.dt * in.x * 100.0 * 0.5), 0.0f, 100.0f);
            });
        }
        // The debounce gates the centre as well as the search, so the stored sphere and the
        // reported structures move together.
        if (touched && ControllerEventDebounce(DebounceKey(device_, 1365), 100)) {
            const glm::vec4 centre = TrackingToTemplate(RayPoint(in.pose, QUVSphereDistance));
            float radius = 0.0f;
            CurrentSettings.Update([&](CurrentDrawSettings& s) {
                s.QUVSphereCenter = centre;
                // Reading the radius in the same update that stores the centre gives the search a
                // matching pair.
                radius = s.QUVSphereRadius;
            });
            const std::shared_ptr<VRDocument> document = VRDocument::GetInstance();
            // The report is built on the OpenGL worker, as the areas of
            // interest's is: its fields are written on one thread only.
            area->FindNearbyStructures(glm::dvec4(centre), radius, [document](std::vector<OverlapInfo>& found) {
                // The task may run after this callback has returned, so it holds its own copy of
                // the list and a shared pointer that keeps the document alive. It is mutable
                // because the copy is handed on as a non-const list.
                PostGLTask("VRDocument::OnOverlapsFound",
                           [document, found]() mutable { document->OnOverlapsFound(found); });
            });
        }
        if (in.longPress) ShowMessage(EnabledText("QUV Sphere", Toggle(&CurrentDrawSettings::QUVSphereActive)));
    }
    if (tool == ToolDrawTool && pressed) {
        // The y axis moves the pen tip along the ray, and the x axis changes the point size, by
        // 0.5 for dt = 0.1 and x = 1. The lower bound of 0.1 keeps points from shrinking to
        // nothing.
        DrawDistance = std::clamp(float(DrawDistance + in.dt * in.y / 10.0), 0.0f, 1.0f);
        area->EditDrawing([&](DrawMode& drawing) {
            drawing.SetPointSize(std::clamp(float(drawing.GetPointSize() + in.dt * in.x * 10.0 * 0.5), 0.1f, 10.0f));
        });
    }
    // This runs whatever the tool is, because switching away from the draw tool must still end an
    // open stroke.
    StepPen(in, area);
    if (tool == ToolClipPlane) {
        if (touched) {
            // The normal is the controller's y axis, found as the difference of two converted
            // points so that translation cancels out. The 10 units between them do not matter
            // after normalizing.
            const glm::vec4 p0 = TrackingToScene(in.pose * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
            const glm::vec4 p1 = TrackingToScene(in.pose * glm::vec4(0.0f, 10.0f, 0.0f, 1.0f));
            const glm::dvec3 normal = glm::normalize(glm::dvec3(p1) - glm::dvec3(p0));
            CurrentSettings.Update([&](CurrentDrawSettings& s) {
                s.ClipPlanePosition = glm::dvec4(p0);
                s.ClipPlaneNormal = glm::dvec4(normal, 0.0);
            });
        }
        if (in.longPress) {
            // Only the toggle is debounced. The message reads the lock back, so it is right
            // whether or not this event changed it.
            if (ControllerEventDebounce(DebounceKey(device_, 1443), 1000)) Toggle(&CurrentDrawSettings::ClipPlaneLock);
            const bool locked = CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.ClipPlaneLock; });
            ShowMessage(locked ? "Clip Plane Locked" : "Clip Plane Unlocked");
        }
    }
    if (tool == ToolGazeToggle && in.longPress) {
        const bool on = !GazeTracking;
        GazeTracking = on;
        ShowMessage(on ? "Unicorn Horn Enabled" : "Unicorn Horn Disabled");
    }
    if (tool == ToolScanOpacity && (pressed || in.longPress)) {
        float value = 0.0f;
        CurrentSettings.Update([&](CurrentDrawSettings& s) {
            if (pressed) s.Opacity3DScan = std::clamp(float(s.Opacity3DScan + in.dt * in.y * 0.25), 0.0f, 1.0f);
            // The jump follows the gradual change, so it wins when both happen in one event. A
            // value of 0.3 goes to 0.96 and is shown as 96.0%; the next long press takes it to
            // 0.04.
            if (in.longPress) s.Opacity3DScan = s.Opacity3DScan < 0.5f ? 0.96f : 0.04f;
            value = s.Opacity3DScan;
        });
        ShowMessage(String("Scan Opacity: ") + OneDecimal(value * 100.0) + "%");
    }
}

// Drawing needs this trigger touched and the other controller visible with its trigger untouched.
// Once that fails, an open stroke is ended; PenUp is false exactly while a stroke is open.
void Controller3D::StepPen(const ToolInput& in, const std::shared_ptr<BodyArea>& area) {
    const bool drawing = Tool == ToolDrawTool && TriggerTouched && in.other && in.other->IsVisible() &&
                         !in.other->TriggerTouched;
    if (!drawing) {
        if (!PenUp) EndStroke(area);
        return;
    }
    vr::IVRSystem* system = vr::VRSystem();
    bool hasTrigger = false;
    // The axis type properties have consecutive ids, so the index is added to that of axis 0.
    // Without a runtime the loop does not run and nothing is drawn.
    for (int axis = 0; system && axis < 5 && !hasTrigger; ++axis)
        hasTrigger = system->GetInt32TrackedDeviceProperty(
                         device_, vr::ETrackedDeviceProperty(vr::Prop_Axis0Type_Int32 + axis)) ==
                     vr::k_eControllerAxis_Trigger;
    if (!hasTrigger) return;
    const glm::vec4 p = TrackingToTemplate(RayPoint(in.pose, DrawDistance));
    const float d = glm::distance(p, lastPenPoint_);
    // This is stored before the distance test, so d is the step since the last event that got this
    // far, not since the last drawn point. After a jump of 12 one point is dropped, and the next
    // is measured from the new place.
    lastPenPoint_ = p;
    // The first point of a stroke skips the test, since its distance to the previous stroke means
    // nothing.
    if (!PenUp && (d < 0.1f || d > 10.0f)) return;
    const glm::vec4 colour = GetColor();
    // Channels are cut off rather than rounded: 0.5 x 255 = 127.5 becomes 127.
    const Color penColour(std::uint8_t(colour.r * 255.0f), std::uint8_t(colour.g * 255.0f),
                          std::uint8_t(colour.b * 255.0f), std::uint8_t(colour.a * 255.0f));
    area->EditDrawing([&](DrawMode& drawing) {
        drawing.AddPoint(glm::vec3(p), penColour, 2.0f * drawing.GetPointSize());
    });
    PenUp = false;
}

void Controller3D::EndStroke(const std::shared_ptr<BodyArea>& area) {
    // The pen is lifted before the area is checked, so its state resets even when there is no
    // drawing to end.
    PenUp = true;
    if (area) area->EditDrawing([](DrawMode& drawing) { drawing.EndStroke(); });
}
