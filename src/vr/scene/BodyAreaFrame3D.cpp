/*
 * Draws the body area's slice into a named framebuffer, shows it as the panel's texture, and turns
 * headset and controller rays into mouse events on that slice. Both handlers check that the panel
 * is hovered, use HitPanel to get a panel fraction and LocatePointer to get body coordinates, and
 * then hover, select or step the slice. Drawing and pointing share the framebuffer name, view
 * matrix and click position, so a ray lands on what the picture shows there. The name and matrix
 * are guarded by lock_, as drawing and input run on different threads.
 */
#include "vr/scene/BodyAreaFrame3D.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <GL/glew.h>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/SlicePlane.h"
#include "foundation/time/Clock.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gui/root/HeadControl.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/ControllerChecks.h"
#include "vr/scene/VRDocument.h"
#include "volume/elements/Element.h"

namespace {

constexpr int kSliceFrameKey = 120;
constexpr float kPixelsPerMetre = 1024.0f;
constexpr std::int32_t kStepIntervalMs = 333;
constexpr std::int32_t kRestingHoverIntervalMs = 100;
constexpr double kGazeDwellMs = 1000.0;
constexpr std::uint64_t kTouchpad = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Touchpad);
constexpr std::uint64_t kTrigger = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Trigger);

// The key joins device and place, so two controllers, or a step and a hover of the same
// controller, do not hold each other back. Device 3 at place 224 gives
// "3BodyAreaFrame3D::HandleControllerEvent(224) : ".
String DebounceKey(std::uint32_t device, const char* place) {
    return String(std::to_string(device) + "BodyAreaFrame3D::HandleControllerEvent(" + place + ") : ");
}

// The driver's largest texture side; asked once, on the main thread.
std::int32_t MaxTextureSide() {
    static const std::int32_t side = [] {
        GLint value = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
        // A failed query leaves value at 0, and 4096 then stands in. The static keeps the first
        // answer for good, so the first call needs a current GL context.
        return value > 0 ? std::int32_t(value) : std::int32_t(4096);
    }();
    return side;
}

// Uids rather than pointers, so GazeRested can compare this list with an earlier one without
// touching elements that may be gone by then.
std::vector<std::int32_t> HighlightedUids() {
    std::vector<std::int32_t> uids;
    for (const Element* element : Element::GetHighlightList())
        if (element) uids.push_back(element->GetUid());
    return uids;
}

}  // namespace

// What one input event works with. It holds the framebuffer and the body area from LocatePointer
// until the handler returns, so Hover and the slice step use the same pair.
struct BodyAreaFrame3D::Pointer {
    explicit Pointer(const String& name) : held(name) {}
    HeldFrameBuffer held;
    std::shared_ptr<BodyArea> area;
    MouseEventArgs event;
};

BodyAreaFrame3D::BodyAreaFrame3D(Control3D* parent, const glm::mat4& local) : Frame3D(parent, local) {}

void BodyAreaFrame3D::RegisterHandlers() {
    const std::shared_ptr<Interaction3D> registry = Interaction3D::GetInstance();
    // The handlers hold weak pointers, so a registration does not keep the panel alive; once the
    // panel is gone they return false. shared_from_this needs an owning shared_ptr, which is why
    // this cannot run in the constructor.
    const std::weak_ptr<BodyAreaFrame3D> weak = std::static_pointer_cast<BodyAreaFrame3D>(shared_from_this());
    RememberRegistration(registry->AddRawHandler(
        kSliceFrameKey, [weak](const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose) {
            const std::shared_ptr<BodyAreaFrame3D> self = weak.lock();
            return self && self->HandleRawEvent(event, pose);
        }));
    RememberRegistration(registry->AddControllerHandler(
        kSliceFrameKey, [weak](const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                               const vr::VRControllerState001_t& state) {
            const std::shared_ptr<BodyAreaFrame3D> self = weak.lock();
            return self && self->HandleControllerEvent(event, pose, state);
        }));
}

void BodyAreaFrame3D::SetFrameBufferName(const String& name) {
    std::lock_guard<std::mutex> guard(lock_);
    frameBufferName_ = name;
}

String BodyAreaFrame3D::GetFrameBufferName() const {
    std::lock_guard<std::mutex> guard(lock_);
    return frameBufferName_;
}

void BodyAreaFrame3D::SetOrientation(const glm::dmat4& view, bool flip) {
    std::lock_guard<std::mutex> guard(lock_);
    view_ = view;
    Flip = flip;
}

void BodyAreaFrame3D::SetViewMatrix(const glm::dmat4& view) {
    std::lock_guard<std::mutex> guard(lock_);
    view_ = view;
}

glm::dmat4 BodyAreaFrame3D::GetViewMatrix() const {
    std::lock_guard<std::mutex> guard(lock_);
    return view_;
}

// The w of 0 marks a direction, which a translation leaves unchanged.
glm::dvec4 BodyAreaFrame3D::SliceNormal() const { return glm::dvec4(sliceplane::Row(GetViewMatrix(), 2), 0.0); }

glm::ivec2 BodyAreaFrame3D::FrameBufferSize() const {
    const std::int32_t cap = MaxTextureSide();
    const auto side = [cap](float metres) {
        const float pixels = std::floor(metres * kPixelsPerMetre);
        // Written as a negated comparison so that NaN, as well as zero and negative sizes, gives
        // 0, which DrawContent takes as nothing to draw.
        if (!(pixels > 0.0f)) return std::int32_t(0);
        // The cap is compared as a float before the cast, because converting a float too large for
        // an int is undefined. With a cap of 16384, 0.5 metres gives 512 pixels and 20 metres
        // gives 16384 instead of 20480.
        return std::min(cap, pixels >= float(cap) ? cap : std::int32_t(pixels));
    };
    return glm::ivec2(side(Size.x), side(Size.y));
}

void BodyAreaFrame3D::DrawContent(const glm::mat4& world) {
    const String name = GetFrameBufferName();
    if (name.empty()) return;
    const glm::ivec2 size = FrameBufferSize();
    if (size.x == 0 || size.y == 0) return;
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    // Without a body area the panel stays empty rather than showing a
    // slice of one that is gone.
    if (!area) return;
    // The slice is rendered once per frame, in the left eye's cell. Other cells skip to
    // Frame3D::DrawContent and show the texture set there.
    if (GL::CurrentCell.load() == GL::PackCell(0, 0)) {
        FrameBufferObject::BindDefault();
        const std::shared_ptr<FrameBufferObject> target = FrameBufferObject::Get(name, 2, size.x, size.y).lock();
        // The slice lives in the second colour texture, so a framebuffer with fewer than two is
        // left alone and the panel keeps its earlier texture.
        if (target && target->colorTextures.size() > 1) {
            // The guards put the caller's GL state and matrices back when this block ends, so the
            // blend, cull and depth changes below do not leak into the rest of the scene.
            const GL::AttribGuard attributes(0xFFFFF);
            const GL::MatrixGuard matrix;
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            target->Bind();
            target->SelectBuffer(1, GL_COLOR_BUFFER_BIT, 1.0f);
            FrameBufferObject::BindDefault();
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDisable(GL_CULL_FACE);
            glDisable(GL_DEPTH_TEST);
            area->RenderSliceToTarget(target, BodyArea::GetClickPosition(), GetViewMatrix(), nullptr, Overlays);
            ++slicePasses_;
            // The registry replaces a framebuffer whose size changes: follow
            // its current texture rather than keep a deleted one.
            if (GetTexture() != target->colorTextures[1]) SetTexture(target->colorTextures[1]);
            glEnable(GL_DEPTH_TEST);
        }
        FrameBufferObject::BindDefault();
    }
    Frame3D::DrawContent(world);
}

bool BodyAreaFrame3D::ContainsPoint(const glm::vec3& point) const {
    const std::array<glm::vec4, 4> c = GetCorners(GetWorldMatrix());
    // Corner 0 is where the bottom and left edges meet; corners 1 and 3 are their far ends. The
    // distance from the panel's plane plays no part, so a point well in front of the panel still
    // counts when it projects inside.
    const glm::vec3 relative = point - glm::vec3(c[0]);
    const glm::vec3 bottom = glm::vec3(c[1]) - glm::vec3(c[0]);
    const glm::vec3 left = glm::vec3(c[3]) - glm::vec3(c[0]);
    const float bottomLength = glm::length(bottom);
    const float leftLength = glm::length(left);
    // Rejects a panel collapsed to a line or point before the divisions below, and NaN lengths
    // too.
    if (!(bottomLength > 0.0f) || !(leftLength > 0.0f)) return false;
    const float along = glm::dot(relative, bottom) / bottomLength;
    const float up = glm::dot(relative, left) / leftLength;
    return along >= 0.0f && along <= bottomLength && up >= 0.0f && up <= leftLength;
}

MouseEventArgs BodyAreaFrame3D::MapToBodyArea(const MouseEventArgs& e) const {
    const String name = GetFrameBufferName();
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (name.empty() || !area) return e;
    const HeldFrameBuffer target(name);
    if (!target.Get()) return e;
    const glm::dmat4 view = GetViewMatrix();
    const glm::dvec3 click(BodyArea::GetClickPosition());
    const glm::dvec3 normal = sliceplane::Row(view, 2);
    // The plane's distance from the origin along the normal. A click position of (10, 20, 30) with
    // normal (0, 0, 1) gives 30.
    const double depth = glm::dot(click, normal);
    // The matrix the slice was drawn with, at the framebuffer's size.
    const glm::dmat4 slice = area->GetSliceFitMatrix(target.Get()->width, target.Get()->height, view);
    // The fit matrix takes body coordinates to framebuffer pixels, so its inverse takes the pixel
    // back. It has to be built from the same size and view as the drawn slice, or the pointer
    // would drift from the picture.
    const glm::dvec3 p(glm::inverse(slice) * glm::dvec4(e.x, e.y, depth, 1.0));
    // Puts the point back on the slice plane at the click position's depth, whatever depth the
    // inverse gave it.
    const glm::dvec3 onPlane = sliceplane::OntoPlane(view, p, normal, depth);
    MouseEventArgs mapped = e;
    mapped.x = onPlane.x;
    mapped.y = onPlane.y;
    mapped.z = onPlane.z;
    return mapped;
}

bool BodyAreaFrame3D::HitPanel(const vr::TrackedDevicePose_t& pose, glm::vec2& panelPoint) const {
    const glm::mat4 m = ConvertPoseMatrix(pose.mDeviceToAbsoluteTracking);
    const glm::vec4 origin = m * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // A tracked device points along its negative z axis. Subtracting two points with w of 1 leaves
    // w at 0, so the result is a pure direction, and its length is normalised away.
    const glm::vec4 direction = glm::normalize(m * glm::vec4(0.0f, 0.0f, -100.0f, 1.0f) - origin);
    const glm::mat4 world = GetWorldMatrix();
    glm::vec4 hit;
    if (!IntersectRay(world, origin, direction, hit)) return false;
    // Fractions along the panel's own edges, so a rolled or pitched
    // window maps the pointer to the pixel it shows there.
    panelPoint = PanelPoint(world, hit);
    // Fractions that are not finite would carry through into the body coordinates, so such a hit
    // counts as a miss.
    return std::isfinite(panelPoint.x) && std::isfinite(panelPoint.y);
}

bool BodyAreaFrame3D::LocatePointer(const glm::vec2& panelPoint, MouseEventArgs& previous, Pointer& pointer) const {
    const std::shared_ptr<FrameBufferObject>& target = pointer.held.Get();
    pointer.area = CurrentBodyArea();
    if (!target || !pointer.area) return false;
    // Pixels from the framebuffer's centre: x to the right; y down the
    // panel, up with flip, as the texture is drawn.
    const double x = double(target->width) * (double(panelPoint.x) - 0.5);
    // For a 1024 by 512 framebuffer, panel point (0.75, 0.25) gives x 256 and y 128, or y -128
    // with Flip.
    const double y = Flip ? double(target->height) * (double(panelPoint.y) - 0.5)
                          : double(target->height) * (0.5 - double(panelPoint.y));
    const MouseEventArgs mapped = MapToBodyArea(MouseEventArgs(x, y, 0.0));
    pointer.event = HeadControl::BuildMouseEvent(mapped, previous);
    // Replaced after the event is built, since the event is made against the earlier position. It
    // holds body coordinates, not pixels, and stays as it was when the lookup above fails.
    previous = mapped;
    return true;
}

// Needs a pointer for which LocatePointer returned true; before that the area is null.
void BodyAreaFrame3D::Hover(Pointer& pointer) const {
    pointer.area->OnMouseMove2D(pointer.held.Get(), pointer.event, SliceNormal(), true);
}

// Works on what the preceding Hover left highlighted, so it must come after it. With nothing
// highlighted the selection stays as it is.
void BodyAreaFrame3D::SelectFirstHighlighted() const {
    const std::vector<Element*> highlighted = Element::GetHighlightList();
    if (!highlighted.empty() && highlighted.front()) VRDocument::GetInstance()->SelectElement(highlighted.front()->GetUid());
}

bool BodyAreaFrame3D::GazeRested() {
    const double now = MonotonicMilliseconds();
    std::vector<std::int32_t> uids = HighlightedUids();
    // Any change, even in order, restarts the dwell. If the list changes at 5000 ms, the answer is
    // still false at 6000 and true just after, and stays true on later events while the list
    // holds. An empty list can count as rested too, but then SelectFirstHighlighted has nothing to
    // select.
    if (uids != gazeHighlights_) {
        gazeHighlights_ = std::move(uids);
        gazeHighlightsSince_ = now;
        return false;
    }
    return now - gazeHighlightsSince_ > kGazeDwellMs;
}

bool BodyAreaFrame3D::HandleRawEvent(const vr::VREvent_t&, const vr::TrackedDevicePose_t& pose) {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    if (!root || root->GetHovered() != this) return false;
    glm::vec2 panelPoint;
    if (!HitPanel(pose, panelPoint)) return false;
    const String name = GetFrameBufferName();
    // From here on the gaze is on the panel, so the result is true even when there is no slice to
    // hover.
    if (name.empty()) return true;
    Pointer pointer(name);
    if (!LocatePointer(panelPoint, previousRaw_, pointer)) return true;
    Hover(pointer);
    if (GazeRested()) SelectFirstHighlighted();
    return true;
}

bool BodyAreaFrame3D::HandleControllerEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                                            const vr::VRControllerState001_t& state) {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    const std::uint32_t device = event.trackedDeviceIndex;
    // Device 0 is the headset, whose gaze goes through HandleRawEvent instead.
    if (!root || root->GetHovered() != this || device == 0 || !IsPointingController(device)) return false;
    glm::vec2 panelPoint;
    const bool hit = HitPanel(pose, panelPoint);
    // Tested before the miss below, so a controller whose touchpad is not touched cannot clear
    // highlights that the gaze or another controller has set.
    if ((state.ulButtonTouched & kTouchpad) == 0) return false;
    if (!hit) {
        Element::ClearHighlights(true);
        return false;
    }
    const String name = GetFrameBufferName();
    if (name.empty()) return true;
    Pointer pointer(name);
    if (!LocatePointer(panelPoint, previousController_, pointer)) return true;

    // The trigger comes first: while it is touched, a touchpad press does not step the slice. The
    // selection follows a fresh hover, so it takes the structure under the pointer now and not one
    // from an earlier event.
    if (state.ulButtonTouched & kTrigger) {
        Hover(pointer);
        SelectFirstHighlighted();
    } else if (state.ulButtonPressed & kTouchpad) {
        if (ControllerEventDebounce(DebounceKey(device, "224"), kStepIntervalMs)) {
            // Axis 0 is the touchpad, with y from -1 at the bottom to 1 at the top. The upper half
            // steps along the slice normal, the lower half against it, and exactly 0 does nothing.
            const float y = state.rAxis[0].y;
            if (y > 0.0f) pointer.area->StepClickPosition(SliceNormal());
            if (y < 0.0f) pointer.area->StepClickPosition(-SliceNormal());
        }
    } else if (ControllerEventDebounce(DebounceKey(device, "238"), kRestingHoverIntervalMs)) {
        // A finger that merely rests on the touchpad hovers through the debounce, with a 100 ms
        // interval, as this branch would otherwise run on each event.
        Hover(pointer);
    }
    return true;
}
