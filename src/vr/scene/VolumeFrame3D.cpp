/*
 * Shows the body-area scene in the headset and lets the user select, point at and move it.
 * DrawContent renders the scene into a buffer for the current eye and lays that picture over the
 * eye. The raw handler highlights and selects along the device's forward ray, the controller
 * handler shifts the scene with one hand, and the state handler turns and scales it with two. Hand
 * positions are remembered in tracking space and converted to template space at each step. A
 * two-hand step also overwrites the one-hand positions, so the same movement isn't applied twice.
 */
#include "vr/scene/VolumeFrame3D.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <GL/glew.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "foundation/text/VectorText.h"
#include "foundation/time/Clock.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "vr/input/TrackedDevices.h"
#include "vr/scene/Controller3D.h"
#include "vr/scene/TrackingConversions.h"
#include "vr/scene/VRDocument.h"
#include "volume/elements/Element.h"

namespace {

constexpr int kVolumeFrameKey = 5;
// The widest range of a single-precision float, used as the start of the interval that
// IntersectSegmentBox narrows.
constexpr double kLowest = -3.4028235e38;
constexpr double kHighest = 3.4028235e38;
// In template units: a longer step between two readings counts as a tracking jump and does not
// move the scene.
constexpr double kMoveLimit = 10.0;
constexpr double kGazeDwellMs = 1000.0;
// Used for the logged translation amounts, not for the movement itself.
constexpr double kSceneUnitsPerMetre = 666.6666870117188;
// Hand-to-hand vectors shorter than this have no direction to turn by and
// no length to scale by.
constexpr double kShortestHandVector = 1e-6;
constexpr std::uint64_t kTouchpad = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Touchpad);
constexpr std::uint64_t kTrigger = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Trigger);
const glm::vec4 kOrigin(0.0f, 0.0f, 0.0f, 1.0f);

bool SceneShown() {
    return CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.Enabled3D; });
}

// Transforming the origin picks the translation out of the pose, which is the device's position in
// tracking metres.
glm::vec4 DevicePosition(const vr::TrackedDevicePose_t& pose) {
    return ConvertPoseMatrix(pose.mDeviceToAbsoluteTracking) * kOrigin;
}

glm::dvec3 TemplatePoint(const glm::vec4& tracking) { return glm::dvec3(TrackingToTemplate(tracking)); }

// The eye or camera view being drawn: the column of the current cell.
std::int32_t CurrentEyeIndex() { return std::int32_t(std::uint32_t(GL::CurrentCell.load() & 0xFFFFFFFFu)); }

bool IsHighlighted(const Element* element) {
    const std::vector<Element*> highlighted = Element::GetHighlightList();
    return std::find(highlighted.begin(), highlighted.end(), element) != highlighted.end();
}

}  // namespace

// Clips the segment against the box one axis at a time. Along the segment t runs from 0 at start
// to 1 at end, and tNear to tFar is the part inside all the axes seen so far. From x = -5 to 5
// against a box from -1 to 1, t1 is 0.4 and t2 is 0.6, so the hit is at x = -1. On false, hit is
// left untouched.
bool IntersectSegmentBox(const glm::dvec3& start, const glm::dvec3& end, const glm::dvec3& boxMinimum,
                         const glm::dvec3& boxMaximum, glm::dvec3& hit) {
    double tNear = kLowest;
    double tFar = kHighest;
    const glm::dvec3 d = end - start;
    for (int axis = 0; axis < 3; ++axis) {
        // A segment parallel to these two faces would divide by zero; it can hit only if its start
        // lies between them, the faces included.
        if (d[axis] != 0.0) {
            const double t1 = (boxMinimum[axis] - start[axis]) / d[axis];
            const double t2 = (boxMaximum[axis] - start[axis]) / d[axis];
            // When d is negative the far face comes first in t1, so the pair is sorted before it
            // narrows the interval.
            tNear = std::max(tNear, std::min(t1, t2));
            tFar = std::min(tFar, std::max(t1, t2));
            if (tNear > tFar) return false;
        } else if (boxMinimum[axis] - start[axis] > 0.0 || boxMaximum[axis] - start[axis] < 0.0) {
            return false;
        }
        // The box lies wholly behind the start.
        if (tFar < 0.0) return false;
    }
    // The entry point wins if it is on the segment. A box beyond the end has both values above 1
    // and falls through to false.
    if (tNear >= 0.0 && tNear <= 1.0) {
        hit = start + tNear * d;
        return true;
    }
    // The start is inside the box, so the exit point is the hit: from x = 0 to 10 with a box from
    // -1 to 1, tNear is -0.1 and tFar 0.1, which gives x = 1.
    if (tFar >= 0.0 && tFar <= 1.0) {
        hit = start + tFar * d;
        return true;
    }
    return false;
}

// Replaces each mark wherever it occurs in the pattern; a mark the pattern lacks is simply not
// printed.
String FormatDVec4(const glm::dvec4& v, const String& pattern) {
    return pattern.ReplaceAll("%w", String(v.w))
        .ReplaceAll("%x", String(v.x))
        .ReplaceAll("%y", String(v.y))
        .ReplaceAll("%z", String(v.z));
}

// The points start as valid positions with w = 1, but a stored point counts as a previous position
// only once its seen flag is set.
VolumeFrame3D::VolumeFrame3D(Control3D* parent, const glm::mat4& local) : Frame3D(parent, local) {
    lastPositions_.points.fill(kOrigin);
    leftPrevious_.points.fill(kOrigin);
    rightPrevious_.points.fill(kOrigin);
}

glm::vec4 VolumeFrame3D::GetBorderColor() const { return glm::vec4(0.0f); }
glm::vec4 VolumeFrame3D::GetFillColor() const { return glm::vec4(0.0f); }

// Needs shared_from_this, so it can't run from the constructor, before a shared pointer owns the
// frame. The handlers hold weak pointers: the registry does not keep the frame alive, and a call
// after its end returns false.
void VolumeFrame3D::RegisterHandlers() {
    const std::shared_ptr<Interaction3D> registry = Interaction3D::GetInstance();
    const std::weak_ptr<VolumeFrame3D> weak = std::static_pointer_cast<VolumeFrame3D>(shared_from_this());
    RememberRegistration(registry->AddRawHandler(
        kVolumeFrameKey, [weak](const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose) {
            const std::shared_ptr<VolumeFrame3D> self = weak.lock();
            return self && self->HandleRawEvent(event, pose);
        }));
    RememberRegistration(registry->AddControllerHandler(
        kVolumeFrameKey, [weak](const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                                const vr::VRControllerState001_t& state) {
            const std::shared_ptr<VolumeFrame3D> self = weak.lock();
            return self && self->HandleControllerEvent(event, pose, state);
        }));
    RememberRegistration(registry->AddStateHandler(
        kVolumeFrameKey, [weak](const vr::TrackedDevicePose_t* poses, const vr::VRControllerState001_t* states) {
            const std::shared_ptr<VolumeFrame3D> self = weak.lock();
            return self && self->HandleControllerStates(poses, states);
        }));
}

void VolumeFrame3D::DrawContent(const glm::mat4& world) {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    // The scene needs a loaded volume texture and the 3D switch; otherwise nothing is drawn, the
    // children included.
    if (!synk || !synk->GetVolumeTexture() || !SceneShown()) return;
    std::shared_ptr<BodyArea> area = synk->GetBodyArea();
    if (!area) return;
    const std::shared_ptr<Camera> camera = Camera::FindOrInsert("HMD");
    FrameBufferObject::BindDefault();
    // The blend, culling, draw buffer and depth mask changes below are undone when this guard
    // leaves scope.
    const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    const GL::MatrixGuard matrix;
    glDrawBuffer(GL::DefaultDrawBuffer);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Each eye gets a buffer of its own, "HMD3D0" for index 0 and "HMD3D1" for index 1, so one
    // eye's picture does not overwrite the other's.
    const String name = String("HMD3D") + String(std::to_string(CurrentEyeIndex()));
    const std::shared_ptr<FrameBufferObject> target =
        FrameBufferObject::Get(name, 1, GL::CurrentRenderWidth, GL::CurrentRenderHeight).lock();
    if (target && area) area->Render3D(target, camera, nullptr);
    if (target && !target->colorTextures.empty()) SetTexture(target->colorTextures[0]);
    ScreenMode = true;
    // The picture is drawn through the eye's own projection and kept bottom
    // row first, as the eye itself is, and the ray caster starts it from the
    // eye's picture (floor, dome, tooltip): laid over the eye as it is, the
    // surroundings land on themselves and the scene stands upright among
    // them. Turned upside down it would lay a mirrored floor over the sky.
    Flip = false;
    // Render3D works on the scene's own buffer, so the default one is bound again before the
    // picture is laid over the eye.
    FrameBufferObject::BindDefault();
    // The picture covers the view but leaves no depth, so it can't hide what is drawn after it.
    glDepthMask(GL_FALSE);
    Frame3D::DrawContent(world);
    // The scan hides a structure inside the body nearly whole, and an eye
    // has few pixels for what is left of it: the structures shown from the
    // headset are laid over the picture, so the user sees what the tick
    // changed in front of them.
    if (target) area->DrawShownStructures(camera, target->width, target->height);
}

// Collects the children's hits first, then adds one for the volume's box when the device's forward
// ray meets it. Every early return still hands back the hits found so far.
Control3DHits VolumeFrame3D::Pick(std::int32_t device, const glm::mat4& parentWorld, const glm::vec4& origin,
                                  const glm::vec4& direction) {
    Control3DHits hits;
    glm::mat4 world;
    if (!SceneShown() || !PickChildren(device, parentWorld, origin, direction, hits, world)) return hits;
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    vr::VRControllerState001_t state{};
    vr::TrackedDevicePose_t pose{};
    if (!area || device < 0 || !GetDeviceStateWithPose(std::uint32_t(device), state, pose)) return hits;
    const glm::mat4 m = ConvertPoseMatrix(pose.mDeviceToAbsoluteTracking);
    // The segment comes from the device's current pose and reaches 10 m along its forward axis,
    // -Z; the origin passed in serves for the distance below.
    const glm::dvec3 start = TemplatePoint(m * kOrigin);
    const glm::dvec3 end = TemplatePoint(m * glm::vec4(0.0f, 0.0f, -10.0f, 1.0f));
    // The volume is centred on the world origin, so its corners are plus and minus half the
    // extent.
    const glm::dvec3 half = area->GetGrid().extent * 0.5;
    const glm::dvec3 first(area->WorldToTemplate(glm::dvec4(half, 1.0)));
    const glm::dvec3 second(area->WorldToTemplate(glm::dvec4(-half, 1.0)));
    glm::dvec3 hit;
    // The transform may reverse an axis, so the smaller and larger corner are sorted out per
    // component.
    if (!IntersectSegmentBox(start, end, glm::min(first, second), glm::max(first, second), hit)) return hits;
    // The root sorts every control's hits by distance along the ray in
    // tracking space: the hit goes back there before it is measured.
    const glm::vec4 trackingHit = TemplateToTracking(glm::vec4(glm::vec3(hit), 1.0f));
    hits.emplace_back(glm::length(glm::vec3(trackingHit) - glm::vec3(origin)), this);
    return hits;
}

// Picks the structure on the device's forward ray, up to 1000 m out. The first event on a
// structure highlights it; a later one selects it once the highlight is more than a second old. A
// miss clears the highlight, which ends the dwell. Every path returns false.
bool VolumeFrame3D::HandleRawEvent(const vr::VREvent_t&, const vr::TrackedDevicePose_t& pose) {
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!SceneShown() || !area) return false;
    const glm::mat4 m = ConvertPoseMatrix(pose.mDeviceToAbsoluteTracking);
    const glm::dvec3 origin = TemplatePoint(m * kOrigin);
    const glm::dvec3 far = TemplatePoint(m * glm::vec4(0.0f, 0.0f, -1000.0f, 1.0f));
    glm::dvec4 hit(0.0);
    Element* element = area->PickElement(origin, far, hit);
    if (!element) {
        Element::ClearHighlights(true);
        return false;
    }
    BodyArea::SetHoverPosition(hit);
    // Read before the highlight changes below, so one event can't both highlight a structure and
    // select it.
    const bool highlighted = IsHighlighted(element);
    // The dwell counts only while the gaze stays on what it highlighted:
    // a structure first met after a quiet second is highlighted, not
    // selected at once.
    if (highlighted && MonotonicMilliseconds() - Element::GetHighlightTime() > kGazeDwellMs)
        VRDocument::GetInstance()->SelectElement(element->GetUid());
    if (!highlighted) {
        if (!Element::GetHighlightList().empty()) Element::ClearHighlights(true);
        Element::Highlight(element, false, true);
    }
    return false;
}

// Shifts the scene by the movement of one hand since its last event, while the trigger is pressed
// and the touchpad is not touched. The position is stored before the buttons are tested, so a
// press starts from where the hand is and not from where it last let go.
bool VolumeFrame3D::HandleControllerEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                                          const vr::VRControllerState001_t& state) {
    if (!SceneShown()) return false;
    const std::uint32_t device = event.trackedDeviceIndex;
    if (device >= lastPositions_.points.size()) return false;
    const std::shared_ptr<Controller3D> control = VRDocument::GetInstance()->GetDeviceControl(device);
    // A hand with the drawing tool uses its trigger for the stroke, so the scene must not follow
    // it.
    if (control && control->Tool == ToolDrawTool && control->TriggerTouched) return false;
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return false;

    double scale = 1.0;
    // The lower bound of 0.1 is written back to the scene, not just applied to the local copy used
    // for the log.
    area->EditSceneTransform([&scale](BodyArea::UniformTransform& scene) {
        scene.scale = std::max(scene.scale, 0.1);
        scale = scene.scale;
    });
    const glm::vec4 trackingNow = DevicePosition(pose);
    const glm::dvec3 now = TemplatePoint(trackingNow);
    // The old tracking position goes through the conversion as it is now, so a scene that moved in
    // between does not pass for a movement of the hand.
    const glm::dvec3 previous = TemplatePoint(lastPositions_.points[device]);
    const bool seen = lastPositions_.seen[device];
    lastPositions_.points[device] = trackingNow;
    lastPositions_.seen[device] = true;
    // The first reading has nothing to compare with; without this the scene would jump by the
    // hand's distance from the tracking origin.
    if (!seen) return false;
    if ((state.ulButtonPressed & kTrigger) == 0 || (state.ulButtonTouched & kTouchpad) != 0) {
        EndMove(device);
        return false;
    }

    const glm::dvec3 delta = previous - now;
    const double length = glm::length(delta);
    // Serves the log and the running total only. At scale 1 a delta of 0.3 is logged as about 0.3
    // x 666.67 / 1000 = 0.2.
    const glm::dvec3 step = delta * scale * kSceneUnitsPerMetre / 1000.0;
    const String moved = FormatDVec3(step, "(%x, %y, %z)");
    if (length > 0.0 && length < kMoveLimit) {
        OneHandMove& move = moves_[device];
        // Logged at the first step only; EndMove reports the sum.
        if (!move.active) Log(String("VR Translation: ") + moved);
        move.active = true;
        move.total += step;
        // Takes the linear part alone, since delta is a difference of two points and must not pick
        // up a translation.
        const glm::dmat3 n = glm::inverse(
            glm::dmat3(area->GetSceneMatrix() * area->GetViewMatrix() * area->GetTemplateMatrix()));
        area->EditSceneTransform([&n, &delta](BodyArea::UniformTransform& scene) {
            // n[i] is a column in GLM, so the dot products form transpose(n) x delta. Delta is
            // previous minus now, so subtracting it moves with the hand: with an identity matrix,
            // a hand going from x = 0 to 0.1 gives delta -0.1 and adds 0.1.
            for (int i = 0; i < 3; ++i) scene.translation[i] -= glm::dot(n[i], delta);
        });
    } else if (length > kMoveLimit) {
        Log(String("Bad Translation: ") + moved);
    }
    return false;
}

// Runs the two-hand step when both hand devices are known and their indices fit the position
// arrays.
bool VolumeFrame3D::HandleControllerStates(const vr::TrackedDevicePose_t* poses,
                                           const vr::VRControllerState001_t* states) {
    std::uint32_t left = 0, right = 0;
    if (!SceneShown() || !GetHandDevices(left, right)) return false;
    if (left >= lastPositions_.points.size() || right >= lastPositions_.points.size()) return false;
    if (TwoHandStep(left, poses[left], states[left], right, poses[right], states[right])) {
        // The one-hand move of this pass then sees no movement.
        lastPositions_.points[left] = DevicePosition(poses[left]);
        lastPositions_.points[right] = DevicePosition(poses[right]);
        lastPositions_.seen[left] = lastPositions_.seen[right] = true;
    }
    return false;
}

// Turns and scales the scene by how the line between the hands changed since the last pass.
// Returns true only when it has edited the scene, which is the caller's cue to overwrite the
// one-hand positions.
bool VolumeFrame3D::TwoHandStep(std::uint32_t left, const vr::TrackedDevicePose_t& leftPose,
                                const vr::VRControllerState001_t& leftState, std::uint32_t right,
                                const vr::TrackedDevicePose_t& rightPose,
                                const vr::VRControllerState001_t& rightState) {
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return false;
    const glm::vec4 leftTracking = DevicePosition(leftPose);
    const glm::vec4 rightTracking = DevicePosition(rightPose);
    const glm::dvec3 leftNow = TemplatePoint(leftTracking);
    const glm::dvec3 leftPrevious = TemplatePoint(leftPrevious_.points[left]);
    const glm::dvec3 rightNow = TemplatePoint(rightTracking);
    const glm::dvec3 rightPrevious = TemplatePoint(rightPrevious_.points[right]);
    const bool seen = leftPrevious_.seen[left] && rightPrevious_.seen[right];
    // Stored ahead of every test, so a skipped pass does not add its movement to the next one.
    leftPrevious_.points[left] = leftTracking;
    rightPrevious_.points[right] = rightTracking;
    leftPrevious_.seen[left] = rightPrevious_.seen[right] = true;
    if (!seen) return false;

    // A jump of either hand drops this step but leaves a running gesture active.
    if (glm::length(leftNow - leftPrevious) > kMoveLimit || glm::length(rightNow - rightPrevious) > kMoveLimit)
        return false;
    // Both triggers must be pressed; letting go of either one ends the gesture and logs its
    // totals.
    if ((leftState.ulButtonPressed & kTrigger) == 0 || (rightState.ulButtonPressed & kTrigger) == 0) {
        EndTwoHandGesture();
        return false;
    }

    const glm::dvec3 current = leftNow - rightNow;
    const glm::dvec3 before = leftPrevious - rightPrevious;
    const double currentLength = glm::length(current);
    const double beforeLength = glm::length(before);
    // Hands at one point give no direction and no ratio; 0/0 would poison
    // the scene transform for the rest of the run.
    if (!(currentLength >= kShortestHandVector) || !(beforeLength >= kShortestHandVector)) return false;

    const bool starts = !twoHands_.active;
    if (starts) twoHands_ = TwoHandGesture{true};
    glm::dmat4 turn(1.0);
    // Equal vectors mean no turn, and the scale factor below is then 1.
    const bool turns = current != before;
    if (turns) {
        const glm::dvec3 c = current / currentLength;
        const glm::dvec3 p = before / beforeLength;
        const glm::dvec3 axis = glm::cross(c, p);
        // For unit vectors at angle a the cross product has length sin a and the dot product is
        // cos a, so q has unit length without normalising. As a quaternion it turns by 2a from the
        // old direction towards the new one: hands turned by 5 degrees turn the scene by 10.
        // Parallel vectors give (0, 0, 0, -1), which is no turn.
        const glm::dvec4 q(axis, -glm::dot(c, p));
        if (starts) Log(String("VR Rotate: ") + FormatDVec4(q, "(%x, %y, %z, %w)"));
        // The quaternion constructor takes w first, while the vector keeps it last.
        const glm::dquat step(q.w, q.x, q.y, q.z);
        turn = glm::mat4_cast(step);
        // The scene turns by rotation x turn at each step: the gesture's
        // whole turn is the product in step order.
        const glm::dquat total =
            glm::dquat(twoHands_.turn.w, twoHands_.turn.x, twoHands_.turn.y, twoHands_.turn.z) * step;
        twoHands_.turn = glm::dvec4(total.x, total.y, total.z, total.w);
        twoHands_.turned = true;
    }
    // Hands moving apart give a factor below 1, and dividing by it enlarges the scene: from 0.4 to
    // 0.5 the factor is 0.8 and a scale of 1 becomes 1.25. The clamp limits one step to halving or
    // doubling.
    const double factor = std::clamp(beforeLength / currentLength, 0.5, 2.0);
    if (starts) Log(String("VR Scale: ") + String("(%x)").ReplaceAll("%x", String(factor)));
    // The product of the steps' factors is kept for the closing log line; limits on the scene's
    // scale do not enter it.
    twoHands_.factor *= factor;
    area->EditSceneTransform([turns, &turn, factor](BodyArea::UniformTransform& scene) {
        if (turns) scene.rotation = scene.rotation * turn;
        scene.scale = std::clamp(scene.scale / factor, 0.25, 30.0);
    });
    return true;
}

// Called for each event without a valid grip, so it stays silent unless a move was under way. The
// reset clears the total for the next move.
void VolumeFrame3D::EndMove(std::uint32_t device) {
    OneHandMove& move = moves_[device];
    if (!move.active) return;
    Log(String("VR Translation ended: ") + FormatDVec3(move.total, "(%x, %y, %z)"));
    move = OneHandMove{};
}

// The turn is logged only if some step turned; the reset brings turn and factor back to their
// starting values.
void VolumeFrame3D::EndTwoHandGesture() {
    if (!twoHands_.active) return;
    if (twoHands_.turned) Log(String("VR Rotate ended: ") + FormatDVec4(twoHands_.turn, "(%x, %y, %z, %w)"));
    Log(String("VR Scale ended: ") + String("(%x)").ReplaceAll("%x", String(twoHands_.factor)));
    twoHands_ = TwoHandGesture{};
}
