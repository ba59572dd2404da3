/*
 * Registers a tracked controller with the input registry, keeps its tool, colour and message, and
 * builds the pointer tube in the scene. Controllers come from Create, whose handlers pass input
 * events to HandleControllerEvent and end a stroke when the device drops out. SetTool changes this
 * controller, possibly the other one, and the draw settings they share, then announces the tool
 * through the message. Message and colour go through the controller's lock, as input and drawing
 * run on different threads.
 */
#include "vr/scene/Controller3D.h"

#include <array>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/time/Clock.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/view/ClipPlaneDirection.h"
#include "gl/view/LiveDrawSettings.h"
#include "vr/input/Interaction3D.h"
#include "vr/input/TrackedDevices.h"
#include "vr/menus/VRMenuConfig.h"
#include "vr/scene/VRDocument.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

std::atomic<float> ClipSphereDistance{0.25f};
std::atomic<float> QUVSphereDistance{0.25f};

namespace {

// Controller times are kept as 32-bit milliseconds from this one clock, so they can be subtracted
// from each other.
std::int32_t NowMs() { return std::int32_t(MonotonicMilliseconds()); }

}  // namespace

String ControllerToolName(std::int32_t tool) {
    // The order must match the ControllerTool values, which index this table: 3 gives "Clip
    // Sphere".
    static const std::array<const char*, 9> names = {"Pointer",     "Confocal",  "Near Plane",
                                                     "Clip Sphere", "Clip Plane", "QUV Sphere",
                                                     "Draw Tool",   "Gaze Toggle", "Scan Opacity"};
    // The negative test has to come before the cast to std::size_t, which would turn -1 into a
    // huge index.
    if (tool < 0 || tool >= std::int32_t(names.size())) return String();
    return String(names[std::size_t(tool)]);
}

Controller3D::Controller3D(std::uint32_t device)
    : Control3D(nullptr, glm::mat4(1.0f), std::int32_t(device)), device_(device) {
    HoverTime = NowMs();
    // Each new controller reads the menu files again.
    LoadVRMenus();
}

std::shared_ptr<Controller3D> Controller3D::Create(std::uint32_t device) {
    std::shared_ptr<Controller3D> controller = Control3D::Make<Controller3D>(device);
    const std::shared_ptr<Interaction3D> registry = Interaction3D::GetInstance();
    const std::weak_ptr<Controller3D> weak = controller;
    // The handlers hold only a weak pointer, so the registration does not keep the controller
    // alive; a call that arrives after its end finds nothing to lock and returns false.
    controller->RememberRegistration(registry->AddControllerHandler(
        0, [weak](const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                  const vr::VRControllerState001_t& state) {
            const std::shared_ptr<Controller3D> self = weak.lock();
            return self && self->HandleControllerEvent(event, pose, state);
        }));
    // The input pass skips devices that are not tracked, so a controller
    // lost in the middle of a stroke would never hear of it: the state
    // walk sees every device's pose.
    controller->RememberRegistration(registry->AddStateHandler(
        0, [weak, device](const vr::TrackedDevicePose_t* poses, const vr::VRControllerState001_t*) {
            const std::shared_ptr<Controller3D> self = weak.lock();
            // With the pen up there is no stroke to end, so the pose is not looked at.
            if (!self || self->PenUp) return false;
            const vr::TrackedDevicePose_t& pose = poses[device];
            if (!pose.bPoseIsValid || !pose.bDeviceIsConnected) self->EndStroke(CurrentBodyArea());
            return false;
        }));
    return controller;
}

void Controller3D::ShowMessage(const String& text) {
    std::lock_guard hold(lock_);
    messageTime_ = NowMs();
    message_ = text;
}

String Controller3D::GetMessage() const {
    std::lock_guard hold(lock_);
    return message_;
}

std::int32_t Controller3D::GetMessageTime() const {
    std::lock_guard hold(lock_);
    return messageTime_;
}

glm::vec4 Controller3D::GetColor() const {
    std::lock_guard hold(lock_);
    return colour_;
}

void Controller3D::SetColor(const glm::vec4& colour) {
    std::lock_guard hold(lock_);
    colour_ = colour;
}

void Controller3D::SetTool(std::int32_t tool) {
    const std::shared_ptr<Controller3D> other = VRDocument::GetInstance()->GetOtherController(device_);
    // A tool other than the pointer belongs to one hand at a time. If the right hand takes the
    // clip sphere while the left holds it, the left goes back to the pointer; that nested call
    // cannot recurse further, because its tool is ToolPointer.
    if (other && other.get() != this && tool != ToolPointer && other->Tool == tool) other->SetTool(ToolPointer);
    Tool = tool;
    // Taking a tool also switches on the setting it works with. Nothing here switches a setting
    // off, so going back to the pointer leaves it as it was.
    switch (tool) {
        case ToolConfocal: CurrentSettings.Update([](CurrentDrawSettings& s) { s.UseConfocal = true; }); break;
        case ToolNearPlane: CurrentSettings.Update([](CurrentDrawSettings& s) { s.UseNearPlane = true; }); break;
        case ToolClipSphere: CurrentSettings.Update([](CurrentDrawSettings& s) { s.ClipSphereActive = true; }); break;
        case ToolClipPlane: {
            const int wand = ClipPlaneDirectionFromName("Wand");
            CurrentSettings.Update([wand](CurrentDrawSettings& s) { s.ClipPlaneActive = wand; });
            break;
        }
        case ToolQUVSphere: CurrentSettings.Update([](CurrentDrawSettings& s) { s.QUVSphereActive = true; }); break;
        default: break;
    }
    ShowMessage(ControllerToolName(tool) + " Activated");
}

std::size_t CountHighlightedElements() { return Element::GetHighlightList().size(); }

void ControllerPointerTask(const glm::vec4& origin, const glm::vec4& end, std::uint32_t role) {
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return;
    const double scale = area->GetSceneTransform().scale;
    // The name holds the role, so each hand finds its own element again on the next call instead
    // of adding a new one.
    Element* element =
        area->GetAnatomicalStructures().FindOrCreateElement(String("Controller ") + ControllerRoleName(int(role)));
    if (!element) return;
    Element::SetVisible(element, {.left = true, .right = true, .emit = true});
    // The tube of the previous call goes first, so the element carries just the current ray.
    if (element->GetObject()) Element::DetachObject(element);
    // Dividing by the scene scale cancels the scene transform: at scale 2 the size is 0.25, which
    // the scene doubles back to 0.5.
    Element::AttachObject(element,
                          ComplexObject::MakeCylinder(glm::dvec3(origin), glm::dvec3(end), 0.5 / scale),
                          Element::KindTool);
    switch (role) {
        case vr::TrackedControllerRole_LeftHand: element->SetColor(Color(0, 255, 0, 255)); break;
        case vr::TrackedControllerRole_RightHand: element->SetColor(Color(255, 0, 0, 255)); break;
        default: element->SetColor(Color(128, 128, 128, 255)); break;
    }
}
