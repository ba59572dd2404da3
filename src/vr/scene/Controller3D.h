#pragma once
// The 3D control of one tracked device: it follows the device's pose,
// draws the runtime's model of a hand controller, the geometry of the tool
// the controller holds and a short message above it, and turns the
// controller's buttons into menu steps and tool actions.
//
// Threads: the control is made and its handlers run on the VR input thread;
// the main thread draws it. Every scalar both touch is an atomic; the
// message (text and time together), the colour and the menu strings sit
// under the controller's own lock. The render model and the sphere meshes
// are the main thread's alone.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "foundation/text/String.h"
#include "vr/controls/Control3D.h"
#include "vr/menus/VRMenus.h"
#include "vr/sim/OpenVR.h"

class ComplexObject;
class RenderModel;
class BodyArea;

// The tool a controller carries.
enum ControllerTool : std::int32_t {
    ToolPointer = 0,
    ToolConfocal = 1,
    ToolNearPlane = 2,
    ToolClipSphere = 3,
    ToolClipPlane = 4,
    ToolQUVSphere = 5,
    ToolDrawTool = 6,
    ToolGazeToggle = 7,
    ToolScanOpacity = 8,
};
// "Pointer" ... "Scan Opacity"; empty for a value out of range.
String ControllerToolName(std::int32_t tool);

// Distances (metres along the controller's -Z axis) of the clip and QUV
// sphere centres, shared by all controllers; 0..1.
extern std::atomic<float> ClipSphereDistance;
extern std::atomic<float> QUVSphereDistance;

class Controller3D : public Control3D {
public:
    // Made through Create, which registers the handlers after the base's.
    explicit Controller3D(std::uint32_t device);
    // Control3D::Make, then the controller's event handler under key 0 and
    // a watch that ends the stroke when the device is lost. No GL call.
    static std::shared_ptr<Controller3D> Create(std::uint32_t device);

    void DrawContent(const glm::mat4& world) override;

    // The message label's text from now on for 4000 ms. Any thread.
    void ShowMessage(const String& text);
    // The text and its time, read together.
    String GetMessage() const;
    std::int32_t GetMessageTime() const;

    bool HandleControllerEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                               const vr::VRControllerState001_t& state);
    void SetTool(std::int32_t tool);

    glm::vec4 GetColor() const;
    void SetColor(const glm::vec4& colour);

    // Fields shared with drawing and the other controller.
    std::atomic<float> DrawDistance{0.25f};
    std::atomic<bool> PenUp{true};
    std::atomic<std::int32_t> Tool{ToolPointer};
    std::atomic<std::int32_t> MenuDownTime{0};
    std::atomic<bool> MenuHeld{false};
    std::atomic<bool> TouchpadTouched{false};
    std::atomic<bool> TouchpadPressed{false};
    std::atomic<bool> TouchpadRearmed{true};
    std::atomic<bool> TriggerTouched{false};
    std::atomic<bool> TriggerPressed{false};
    std::atomic<bool> MenuPressed{false};
    std::atomic<bool> LongPressFired{false};
    std::atomic<bool> GripPressed{false};
    std::atomic<bool> MenuOpen{false};
    std::atomic<float> TouchPointX{0.0f};
    std::atomic<float> TouchPointY{0.0f};
    std::atomic<std::int32_t> CurrentMenu{-1};
    std::atomic<std::int32_t> HoverTime{0};
    std::atomic<std::int32_t> HoveredAction{-100};

    // How many times the render model was asked of the cache (tests).
    std::atomic<int> ModelLookups{0};
    bool HasRenderModel() const { return renderModel_ != nullptr; }

private:
    // The tool steps after pointing, in their fixed order (ControllerTools.cpp).
    struct ToolInput {
        glm::mat4 pose;
        double dt;
        float x, y;
        bool longPress;
        std::shared_ptr<Controller3D> other;
    };
    void RunTools(const ToolInput& input, const std::shared_ptr<BodyArea>& area);
    void StepPen(const ToolInput& input, const std::shared_ptr<BodyArea>& area);
    void EndStroke(const std::shared_ptr<BodyArea>& area);
    // The menu button (short and long presses); true when a long press fired.
    bool StepMenuButton(std::int32_t now);
    // The open menu: hovering by the touch direction, entering submenus and
    // running actions by touchpad presses (ControllerMenu.cpp).
    void StepOpenMenu(bool touched, float x, float y, std::int32_t now);
    void Point(const glm::mat4& pose, std::uint32_t role);

    // Drawing (ControllerDrawing.cpp).
    void LookUpRenderModel();
    void DrawModel();
    void DrawTools(const glm::mat4& controller, BodyArea& area);
    void DrawMessage(const glm::mat4& controller);
    void DrawMenu(const glm::mat4& controller);

    const std::uint32_t device_;
    mutable std::mutex lock_;
    glm::vec4 colour_{0.75f, 0.75f, 1.0f, 1.0f};
    String message_;
    std::int32_t messageTime_ = 0;

    // Input thread only.
    glm::vec4 lastPenPoint_{0.0f};

    // Main thread only.
    std::shared_ptr<RenderModel> renderModel_;
    String renderModelName_;
    bool modelNameTried_ = false;
    std::shared_ptr<ComplexObject> clipSphereMesh_;
    std::shared_ptr<ComplexObject> quvSphereMesh_;
};

// The number of highlighted elements.
std::size_t CountHighlightedElements();

// The render task "Controller Pointer": the tube of the role's pointer
// element along the ray (template points). Main thread.
void ControllerPointerTask(const glm::vec4& origin, const glm::vec4& end, std::uint32_t role);
