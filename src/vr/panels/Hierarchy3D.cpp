/*
 * Shows the expanded part of a node tree as rows that a controller can point at, click and scroll.
 * Rebuild flattens the tree below the selected root into a list of atoms, laid out in font pixels
 * with y running down; DrawContent draws that list and HandleControllerEvent tests the ray against
 * it. Both go through GetContentMatrix, one forwards and one inverted, so what is drawn and what
 * is hit agree at any scroll position. treeLock_ guards the list and its extent, scrollLock_ the
 * two scroll callbacks.
 */
#include "vr/panels/Hierarchy3D.h"

#include <algorithm>

#include <GL/glew.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "anatomy/reference/Hierarchies.h"
#include "anatomy/reference/HierarchyNode.h"
#include "foundation/logging/Log.h"
#include "foundation/time/Clock.h"
#include "gl/window/GLState.h"
#include "gui/fonts/Font.h"
#include "info/hierarchy/HierarchyState.h"
#include "info/hierarchy/NodeFlags.h"
#include "volume/elements/Element.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/controls/VRHands.h"
#include "vr/input/ControllerChecks.h"
#include "vr/input/TrackedDevices.h"
#include "vr/panels/Hierarchy3DAtoms.h"

namespace {

constexpr int kHandlerKey = 250;
constexpr std::int32_t kClickIntervalMs = 500;
// One typographic point in metres.
constexpr float kMetresPerPoint = 0.000352778f;
// Pixels between a row's pieces and below each row.
constexpr float kPieceGap = 4.0f;
constexpr float kRowGap = 8.0f;

constexpr std::uint64_t kTouchpad = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Touchpad);
constexpr std::uint64_t kTrigger = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Trigger);

}  // namespace

Hierarchy3D::Hierarchy3D(Control3D* parent, const glm::mat4& local, HierarchyState* forest) : Menu3D(parent, local) {
    // This slot and the controller handler below hold a bare this, as shared_from_this cannot be
    // used during construction. The destructor therefore has to disconnect the one and remove the
    // other, or they would call into a destroyed panel.
    rebuildOnChange_ = HierarchyChanged().connect([this] { Rebuild(); });
    const std::shared_ptr<Interaction3D> registry = Interaction3D::GetInstance();
    registry_ = registry;
    handlers_.push_back(registry->AddRawHandler(
        kHandlerKey, [](const vr::VREvent_t&, const vr::TrackedDevicePose_t&) { return false; }));
    handlers_.push_back(registry->AddControllerHandler(
        kHandlerKey, [this](const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                            const vr::VRControllerState001_t& state) { return HandleControllerEvent(event, pose, state); }));
    if (forest) {
        LoadHierarchies(*forest);
        forest_ = GetHierarchyRoot(*forest);
    } else {
        LoadHierarchies();
        forest_ = GetHierarchyRoot();
    }
    if (!forest_) Log("WTF, Where is our Hierarchy?!", true);
}

Hierarchy3D::~Hierarchy3D() {
    rebuildOnChange_.disconnect();
    // Removal waits for a running walk of the registry to end. A control
    // that outlives the registry (the VR document's, at process exit) has
    // nothing left to remove.
    if (const std::shared_ptr<Interaction3D> registry = registry_.lock())
        for (const Interaction3D::HandlerId id : handlers_) registry->Remove(id);
}

// Changes the root that the next Rebuild reads; the rows already listed stay until then. Without a
// forest the root becomes null and Rebuild empties the list.
void Hierarchy3D::SetHierarchy(std::int32_t id) { selectedRoot_ = forest_ ? forest_->Find(id) : nullptr; }

void Hierarchy3D::SetScrollCallbacks(ScrollGetter getter, ScrollSetter setter) {
    std::lock_guard<std::mutex> guard(scrollLock_);
    scrollGetter_ = std::move(getter);
    scrollSetter_ = std::move(setter);
}

Hierarchy3D::ScrollSetter Hierarchy3D::GetScrollSetter() const {
    std::lock_guard<std::mutex> guard(scrollLock_);
    return scrollSetter_;
}

// The getter is copied under the lock and called after it, so it may use SetScrollCallbacks
// without locking the mutex twice. With a getter but no setter the fraction is still returned, but
// present is false and GetContentMatrix ignores it.
float Hierarchy3D::ScrollFraction(bool& present) const {
    ScrollGetter getter;
    {
        std::lock_guard<std::mutex> guard(scrollLock_);
        getter = scrollGetter_;
        present = scrollGetter_ && scrollSetter_;
    }
    return getter ? getter() : 0.0f;
}

std::vector<std::shared_ptr<Hierarchy3D::HierarchyAtom>> Hierarchy3D::GetAtoms() const {
    std::lock_guard<std::mutex> guard(treeLock_);
    return atoms_;
}

glm::vec2 Hierarchy3D::GetContentExtent() const {
    std::lock_guard<std::mutex> guard(treeLock_);
    return extent_;
}

// Without a root or a font the new list is empty and replaces the old one all the same. The
// expansion lock is released before treeLock_ is taken, so the two are not held together here.
void Hierarchy3D::Rebuild() {
    std::vector<std::shared_ptr<HierarchyAtom>> atoms;
    HierarchyNode* root = selectedRoot_.load();
    const std::shared_ptr<Font> font = TextFont;
    if (root && font) {
        glm::vec4 cursor(0.0f);
        // The expanded flags are read as the desktop tree reads them.
        std::lock_guard<std::mutex> expansion(NodeExpansionLock());
        AddAtoms(root, cursor, root->depth, float(font->GetLineHeight()), atoms);
    }
    // The list is replaced whole: a draw or a handler sees the old rows
    // or the new ones, and two rebuilds at once do not mix their rows.
    std::lock_guard<std::mutex> guard(treeLock_);
    atoms_ = std::move(atoms);
    // The last atom is the link of the lowest row, so y is the full content height used for
    // scrolling. x is the right end of that row, not of the widest one.
    extent_ = atoms_.empty() ? glm::vec2(0.0f)
                             : glm::vec2(atoms_.back()->position) + atoms_.back()->size;
}

// Walks the tree depth first, with the cursor passed by reference so that each row starts below
// the one before. The root gets no row and its children have indent 0. With a line height of 20, a
// grandchild has its button at x = 20, its arrow at 20 + 20 + 4 = 44 and its link at 68, and the
// next row starts 28 lower.
void Hierarchy3D::AddAtoms(HierarchyNode* node, glm::vec4& cursor, int rootDepth, float lineHeight,
                           std::vector<std::shared_ptr<HierarchyAtom>>& atoms) const {
    const HierarchyNode* root = selectedRoot_.load();
    if (node != root) {
        const float indent = float(int(node->depth) - rootDepth - 1) * lineHeight;
        auto button = std::make_shared<HierarchyButton3D>(node);
        button->position = glm::vec4(cursor.x + indent, cursor.y, 0.0f, 0.0f);
        button->size = glm::vec2(lineHeight);
        auto arrow = std::make_shared<HierarchyArrow3D>(node);
        arrow->position = glm::vec4(button->position.x + lineHeight + kPieceGap, cursor.y, 0.0f, 0.0f);
        arrow->size = glm::vec2(lineHeight);
        // The link leaves room for an arrow also where there is none, and
        // reaches across the inner width: the row right of the name selects.
        auto link = std::make_shared<HierarchyLink3D>(node);
        link->position = glm::vec4(arrow->position.x + lineHeight + kPieceGap, cursor.y, 0.0f, 0.0f);
        const float innerWidthPixels = (Size.x - HorizontalMargin) * TextScale / kMetresPerPoint;
        link->size = glm::vec2(float(TextFont->GetTextWidth(link->text)) + innerWidthPixels, lineHeight);
        atoms.push_back(std::move(button));
        if (node->hasChildren) atoms.push_back(std::move(arrow));
        atoms.push_back(std::move(link));
        cursor.y += lineHeight + kRowGap;
    }
    // A collapsed node ends the walk here, and this holds for the root too: collapsed, it leaves
    // the list empty.
    if (IsNodeExpanded(node))
        for (HierarchyNode* child : node->children)
            if (child) AddAtoms(child, cursor, rootDepth, lineHeight, atoms);
    // Adds a quarter line after the whole subtree of each child of the root, which sets these
    // groups apart: 5 pixels at a line height of 20.
    if (int(node->depth) <= rootDepth + 1) cursor.y += 0.25f * lineHeight;
}

// Maps content pixels to metres from the inner area's top left corner; the negative y scale turns
// rows running down into the panel's upward y. It takes treeLock_ through GetContentExtent, so a
// caller must not hold that lock.
glm::mat4 Hierarchy3D::GetContentMatrix() const {
    const float s = kMetresPerPoint / TextScale;
    bool present = false;
    const float fraction = ScrollFraction(present);
    float offset = 0.0f;
    // The fraction applies to the height that does not fit. At text scale 1, 2000 pixels are
    // 0.7056 m; with 0.5 m of inner height 0.2056 m are left over, and a fraction of 0.5 moves the
    // rows up by 0.1028 m. Content that fits gives a negative rest, which max turns into 0.
    if (present) offset = std::max(0.0f, (s * GetContentExtent().y - (Size.y - VerticalMargin)) * fraction);
    return glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, offset, 0.001f)), glm::vec3(s, -s, 1.0f));
}

void Hierarchy3D::DrawContent(const glm::mat4& world) {
    const std::shared_ptr<Font> font = TextFont;
    // Leaving before BeginStencilClip keeps the begin and end calls paired.
    if (!font) return;
    BeginStencilClip([this, &world] { Menu3D::DrawBackground(world); });
    {
        const glm::mat4 inner = glm::translate(
            world, glm::vec3(-(Size.x - HorizontalMargin) / 2.0f, (Size.y - VerticalMargin) / 2.0f, 0.0f));
        // Computed before treeLock_ is taken below, because GetContentMatrix locks it as well.
        const glm::mat4 content = GetContentMatrix();
        const GL::MatrixGuard matrix;
        glMatrixMode(GL_MODELVIEW);
        glMultMatrixf(glm::value_ptr(inner));
        glMultMatrixf(glm::value_ptr(content));
        const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
        // The rows lie in one plane; without depth writes no piece leaves a depth that could
        // reject a later one.
        glDepthMask(GL_FALSE);
        std::lock_guard<std::mutex> guard(treeLock_);
        for (const std::shared_ptr<HierarchyAtom>& atom : atoms_) atom->Draw(*font);
    }
    // The clip's attributes were pushed first, so they are popped last.
    EndStencilClip();
}

// Turns the controller's ray into a point in the atoms' pixel coordinates, scrolling included;
// false when it misses the panel. At text scale 1 and unscrolled, a hit 0.0352778 m below the
// inner area's top edge gives y = 100.
bool Hierarchy3D::ContentPointAlongRay(const vr::TrackedDevicePose_t& pose, glm::vec4& point) const {
    const glm::mat4 device = ConvertPoseMatrix(pose.mDeviceToAbsoluteTracking);
    const glm::vec4 origin = device * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const glm::vec4 direction(glm::normalize(glm::vec3(device * glm::vec4(0.0f, 0.0f, -100.0f, 1.0f) - origin)), 0.0f);
    const glm::mat4 world = GetWorldMatrix();
    glm::vec4 hit;
    if (!IntersectRay(world, origin, direction, hit)) return false;
    // Measured along the panel's own edges, so a window turned towards the
    // user reads the same as one facing straight ahead.
    const glm::vec4 local = glm::inverse(world) * hit;
    const glm::vec4 inner(local.x + (Size.x - HorizontalMargin) / 2.0f, local.y - (Size.y - VerticalMargin) / 2.0f,
                          0.0f, 1.0f);
    point = glm::inverse(GetContentMatrix()) * inner;
    return true;
}

bool Hierarchy3D::HandleControllerEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                                        const vr::VRControllerState001_t& state) {
    if (PrimaryControl3D::GetInstance()->GetHovered() != this) return false;
    const std::uint32_t device = event.trackedDeviceIndex;
    if (device == 0 || !IsPointingController(device)) return false;
    glm::vec4 p;
    if (!ContentPointAlongRay(pose, p)) return false;

    // Filled only while the touchpad is touched, so the trigger clicks nothing without a finger on
    // the pad.
    std::shared_ptr<HierarchyAtom> remembered;
    if ((state.ulButtonTouched & kTouchpad) != 0) {
        std::vector<std::shared_ptr<HierarchyAtom>> under;
        {
            // The hits are collected under the lock but called after it: Rebuild takes the same
            // lock, so a callback that leads to a rebuild would otherwise block on it. The shared
            // pointers keep the atoms alive if the list is replaced meanwhile. A point in the gap
            // between pieces or rows hits none.
            std::lock_guard<std::mutex> guard(treeLock_);
            for (const std::shared_ptr<HierarchyAtom>& atom : atoms_)
                if (atom->position.x <= p.x && p.x <= atom->position.x + atom->size.x && atom->position.y <= p.y &&
                    p.y <= atom->position.y + atom->size.y)
                    under.push_back(atom);
        }
        for (const std::shared_ptr<HierarchyAtom>& atom : under) atom->OnHover();
        if (under.empty())
            LastHighlightedNode() = 0;
        else
            remembered = under.back();
    } else if (!IsOtherHandTouching(device)) {
        // Reached when neither hand touches its pad, so a resting hand does not wipe out the
        // highlight the other one is setting.
        Element::ClearHighlights(true);
        LastHighlightedNode() = 0;
    }

    if ((state.ulButtonPressed & kTrigger) != 0 && remembered) {
        // The key contains the device but not the panel, so the two hands have separate intervals.
        // The event returns true even when the click is held back, and so does not go on to
        // scroll.
        const String key = String(int(device)) + "Hierarchy3D::HandleControllerEvent(436) : ";
        if (ControllerEventDebounce(key, kClickIntervalMs)) remembered->OnClick();
        return true;
    }
    if ((state.ulButtonPressed & kTouchpad) != 0) {
        ScrollSetter setter;
        ScrollGetter getter;
        {
            std::lock_guard<std::mutex> guard(scrollLock_);
            getter = scrollGetter_;
            setter = scrollSetter_;
        }
        const float inner = Size.y - VerticalMargin;
        // Scrolling needs both callbacks, and an inner height above 0 because it divides the step
        // below.
        if (!getter || !setter || inner <= 0.0f) return false;
        const float dt =
            float(std::int32_t(MonotonicMilliseconds()) - Interaction3D::GetInstance()->LastPassTime.load()) / 1000.0f;
        // The step grows with the time since the last pass and shrinks with the panel's height. A
        // finger at y = 1 for 0.02 s on 0.5 m of inner height lowers the fraction by 1 * 0.02 / (2
        // * 0.5) = 0.02, back towards the first rows; the clamp stops it at both ends.
        setter(std::clamp(getter() - state.rAxis[0].y * dt / (2.0f * inner), 0.0f, 1.0f));
        return true;
    }
    return false;
}
