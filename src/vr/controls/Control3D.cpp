/*
 * Keeps the tree of controls in a VR scene: placement, visibility, children, drawing and ray
 * picking. Setters and device poses change one part of a placement under its lock; ComposeLocked
 * then multiplies the parts and publishes the product that GetLocalMatrix answers. Draw and Pick
 * go down the tree, handing each child the world matrix reached so far, over child lists that are
 * replaced and not edited. Device handlers are attached after construction because they need a
 * weak pointer to the control.
 */
#include "vr/controls/Control3D.h"

#include <algorithm>
#include <cmath>

#include <GL/glew.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "foundation/logging/Log.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/controls/Programs3D.h"

namespace {

// One lock for every control's child list.
std::mutex& ChildListLock() {
    // Built on first use, so a control made during static initialisation already finds it. It is
    // not recursive: code holding it must not call another child-list method.
    static std::mutex lock;
    return lock;
}

std::atomic<std::uint64_t> g_treeChanges{0};

// The pick keeps' turn, and whether this thread holds it.
std::mutex g_pickCacheTurnLock;
thread_local bool t_holdsPickCacheTurn = false;

}  // namespace

// The thread's own flag is tested first because try_lock on a std::mutex the thread already owns
// is undefined. A nested turn leaves taken_ false, so its destructor releases nothing and the
// outer holder keeps the turn.
PickCacheTurn::PickCacheTurn() {
    if (t_holdsPickCacheTurn) return;
    taken_ = g_pickCacheTurnLock.try_lock();
    t_holdsPickCacheTurn = taken_;
}

PickCacheTurn::~PickCacheTurn() {
    if (!taken_) return;
    t_holdsPickCacheTurn = false;
    g_pickCacheTurnLock.unlock();
}

bool PickCacheTurn::HeldHere() { return t_holdsPickCacheTurn; }

// The parent is kept as a bare pointer and its child list is not touched: AddChild is a separate
// step, and the parent must outlive calls to GetWorldMatrix. Until a first pose arrives the device
// matrix is the identity, so a device's control starts at its local matrix.
Control3D::Control3D(Control3D* parent, const glm::mat4& local, std::int32_t deviceIndex)
    : parent_(parent), deviceIndex_(deviceIndex) {
    {
        std::lock_guard<std::mutex> guard(placement_->lock);
        placement_->local = local;
        ComposeLocked();
    }
    EnsurePrograms3D();
}

Control3D::~Control3D() {
    // A dying hovered control must not stay behind in the root.
    PrimaryControl3D::ForgetControl(this);
    std::vector<Interaction3D::HandlerId> registrations;
    {
        std::lock_guard<std::mutex> guard(registrations_->lock);
        // The ids are swapped out so that the registry is called without this lock held.
        registrations.swap(registrations_->ids);
    }
    // A control that outlives the registry (the root's tree at the process's
    // exit) has nothing left to remove.
    const std::shared_ptr<Interaction3D> registry = registrations_->registry.lock();
    if (registry)
        for (Interaction3D::HandlerId id : registrations) registry->Remove(id);
}

// Needs a shared_ptr to own the control already: in the constructor weak_from_this would be empty
// and the handlers would skip the control for good.
void Control3D::AttachToDevice() {
    if (deviceIndex_ == -1) return;
    const std::shared_ptr<Interaction3D> registry = Interaction3D::GetInstance();
    const std::weak_ptr<Control3D> weak = weak_from_this();
    const std::int32_t device = deviceIndex_;
    RememberRegistration(registry->AddRawHandler(
        0, [weak, device](const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose) {
            const std::shared_ptr<Control3D> self = weak.lock();
            if (self && std::int32_t(event.trackedDeviceIndex) == device) self->TakeDevicePose(pose);
            return false;
        }));
    RememberRegistration(
        registry->AddPoseHandler(5, [weak, device](std::uint32_t index, const vr::TrackedDevicePose_t& pose) {
            const std::shared_ptr<Control3D> self = weak.lock();
            if (self && std::int32_t(index) == device) self->TakeDevicePose(pose);
            return false;
        }));
    RememberRegistration(registry->AddControllerHandler(
        0, [weak, device](const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                          const vr::VRControllerState001_t&) {
            const std::shared_ptr<Control3D> self = weak.lock();
            if (self && std::int32_t(event.trackedDeviceIndex) == device) self->TakeDevicePose(pose);
            return false;
        }));
}

void Control3D::RememberRegistration(Interaction3D::HandlerId id) {
    std::lock_guard<std::mutex> guard(registrations_->lock);
    registrations_->registry = Interaction3D::GetInstance();
    registrations_->ids.push_back(id);
}

// Each pose overwrites visible_, so SetVisible on a device's control lasts only until the next
// one, while the hidden flag is left alone. The matrix is taken over even from an invalid pose.
void Control3D::TakeDevicePose(const vr::TrackedDevicePose_t& pose) {
    const glm::mat4 matrix = ConvertPoseMatrix(pose.mDeviceToAbsoluteTracking);
    std::lock_guard<std::mutex> guard(placement_->lock);
    const bool visible = pose.bPoseIsValid && pose.bDeviceIsConnected;
    if (visible_.exchange(visible) != visible) NoteTreeChange();
    placement_->device = matrix;
    ComposeLocked();
}

glm::mat4 Control3D::LockedLocalMatrix() const {
    std::lock_guard<std::mutex> guard(placement_->lock);
    return placement_->composed;
}

std::uint64_t Control3D::TreeChanges() { return g_treeChanges.load(std::memory_order_acquire); }

void Control3D::NoteTreeChange() { g_treeChanges.fetch_add(1, std::memory_order_acq_rel); }

// With column vectors the right-hand factor acts first: the attachment or device matrix turns and
// moves the control, then the local matrix is applied to the result. The caller holds the
// placement's lock, which also keeps two writers from mixing their version steps. One call takes
// the version from 4 through 5 to 6, even when the product is unchanged.
void Control3D::ComposeLocked() {
    Placement& placement = *placement_;
    const glm::mat4 composed = placement.local * (deviceIndex_ == -1 ? placement.attachment : placement.device);
    // A device's control is set at every input pass and a tooltip at every
    // draw, mostly to where it already was.
    if (composed != placement.composed) NoteTreeChange();
    placement.composed = composed;
    const std::uint32_t version = composedVersion_.load(std::memory_order_relaxed);
    // Each value is stored with release, so a reader that sees it also sees
    // the odd version stored before it.
    composedVersion_.store(version + 1u, std::memory_order_relaxed);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            publishedComposed_[std::size_t(column * 4 + row)].store(placement.composed[column][row],
                                                                    std::memory_order_release);
    // The release pairs with the reader's acquire: whoever sees this even version also sees the
    // sixteen floats stored before it.
    composedVersion_.store(version + 2u, std::memory_order_release);
}

void Control3D::SetAttachedMatrix(const glm::mat4& matrix) {
    if (deviceIndex_ != -1) return;
    std::lock_guard<std::mutex> guard(placement_->lock);
    placement_->attachment = matrix;
    ComposeLocked();
}

// Subtracting two transformed points cancels the translation, and normalising removes scale. With
// a pure translation to (1, 2, 3), back is (1, 2, 2) and centre (1, 2, 3), which gives (0, 0, 1,
// 0).
glm::vec4 Control3D::GetForward() const {
    const glm::mat4 local = GetLocalMatrix();
    const glm::vec4 back = local * glm::vec4(0.0f, 0.0f, -1.0f, 1.0f);
    const glm::vec4 centre = local * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    return glm::vec4(glm::normalize(glm::vec3(centre - back)), 0.0f);
}

// Climbs to the root with one separate matrix read per level, so a setter running meanwhile can
// leave old and new placements mixed in one product.
glm::mat4 Control3D::GetWorldMatrix() const {
    const glm::mat4 local = GetLocalMatrix();
    return parent_ ? parent_->GetWorldMatrix() * local : local;
}

void Control3D::SetPosition(const glm::vec4& point) { SetTranslation(glm::vec3(point)); }

// Replaces the whole local matrix: a rotation or scale set through SetLocalMatrix is lost, while
// one in the attachment stays.
void Control3D::SetTranslation(const glm::vec3& point) {
    SetLocalMatrix(glm::translate(glm::mat4(1.0f), point));
}

void Control3D::SetLocalMatrix(const glm::mat4& matrix) {
    std::lock_guard<std::mutex> guard(placement_->lock);
    placement_->local = matrix;
    ComposeLocked();
}

void Control3D::Draw(const glm::mat4& parentWorld) {
    if (IsHidden() || !IsVisible()) return;
    const glm::mat4 world = parentWorld * GetLocalMatrix();
    DrawBackground(world);
    DrawContent(world);
    // The shared pointer holds this list and its controls for the whole loop, so a child removed
    // meanwhile is still drawn this time and stays alive.
    if (const std::shared_ptr<const ChildList> children = ChildrenForWalk())
        for (const std::shared_ptr<Control3D>& child : *children) child->Draw(world);
    DrawOverlay(world);
}

void Control3D::DrawContent(const glm::mat4&) {}
void Control3D::DrawOverlay(const glm::mat4&) {}
void Control3D::DrawBackground(const glm::mat4&) {}

// The base control adds no hit of its own. Hits come in child-list order, not sorted by distance.
Control3DHits Control3D::Pick(std::int32_t device, const glm::mat4& parentWorld, const glm::vec4& origin,
                              const glm::vec4& direction) {
    Control3DHits hits;
    glm::mat4 world;
    PickChildren(device, parentWorld, origin, direction, hits, world);
    return hits;
}

// On false, world and hits are left untouched, so a caller must test the result before using the
// matrix.
bool Control3D::PickChildren(std::int32_t device, const glm::mat4& parentWorld, const glm::vec4& origin,
                             const glm::vec4& direction, Control3DHits& hits, glm::mat4& world) {
    if (IsHidden() || !IsVisible()) return false;
    world = parentWorld * GetLocalMatrix();
    const std::shared_ptr<const ChildList> children = ChildrenForWalk();
    if (!children) return true;
    const std::size_t count = children->size();
    for (std::size_t i = 0; i < count; ++i) {
        // The walk is bound by fetching each control from memory: the next
        // sibling's front lines are asked for while this one is picked.
        if (i + 1 < count) PrefetchControl((*children)[i + 1].get());
        const Control3DHits childHits = (*children)[i]->Pick(device, world, origin, direction);
        if (!childHits.empty()) hits.insert(hits.end(), childHits.begin(), childHits.end());
    }
    return true;
}

void Control3D::OnHoverEnter(std::int32_t) {}
void Control3D::OnHoverLeave(std::int32_t) {}

std::int32_t Control3D::GetDeviceIndex() const { return deviceIndex_; }

void Control3D::SetHidden(bool hidden) {
    if (hidden_.exchange(hidden) != hidden) NoteTreeChange();
}

void Control3D::SetVisible(bool visible) {
    if (visible_.exchange(visible) != visible) NoteTreeChange();
}

glm::mat4 Control3D::GetAttachmentMatrix() const {
    std::lock_guard<std::mutex> guard(placement_->lock);
    return placement_->attachment;
}

glm::mat4 Control3D::GetDeviceMatrix() const {
    std::lock_guard<std::mutex> guard(placement_->lock);
    return placement_->device;
}

glm::mat4 Control3D::GetOwnLocalMatrix() const {
    std::lock_guard<std::mutex> guard(placement_->lock);
    return placement_->local;
}

void Control3D::AddChild(const std::shared_ptr<Control3D>& child) {
    std::lock_guard<std::mutex> guard(ChildListLock());
    auto changed = std::make_shared<ChildList>(*children_);
    changed->push_back(child);
    // A walk may read the count before the new list is in place; a nonzero count only sends it to
    // the lock, where it gets the finished list.
    childCount_ = changed->size();
    children_ = std::move(changed);
    NoteTreeChange();
}

void Control3D::MoveChildToFront(const std::shared_ptr<Control3D>& child) {
    std::lock_guard<std::mutex> guard(ChildListLock());
    auto changed = std::make_shared<ChildList>(*children_);
    // Drops every occurrence and keeps the others' order: moving B in [A, B, C, B] leaves [A, C],
    // then gives [B, A, C].
    const auto end = std::remove(changed->begin(), changed->end(), child);
    if (end == changed->end()) return;
    changed->erase(end, changed->end());
    changed->insert(changed->begin(), child);
    // Before each eye the scene is brought to the front where it mostly is.
    if (*changed == *children_) return;
    childCount_ = changed->size();
    children_ = std::move(changed);
    NoteTreeChange();
}

void Control3D::RemoveChild(const std::shared_ptr<Control3D>& child) {
    std::lock_guard<std::mutex> guard(ChildListLock());
    auto changed = std::make_shared<ChildList>(*children_);
    changed->erase(std::remove(changed->begin(), changed->end(), child), changed->end());
    childCount_ = changed->size();
    children_ = std::move(changed);
    NoteTreeChange();
}

std::vector<std::shared_ptr<Control3D>> Control3D::CopyChildren() const { return *ChildrenNow(); }

// The list can still be empty when the last child goes between the count check and the lock;
// callers then loop zero times.
std::shared_ptr<const Control3D::ChildList> Control3D::ChildrenForWalk() const {
    if (!HasChildren()) return nullptr;
    return ChildrenNow();
}

std::shared_ptr<const Control3D::ChildList> Control3D::ChildrenNow() const {
    std::lock_guard<std::mutex> guard(ChildListLock());
    return children_;
}

glm::mat4 ConvertPoseMatrix(const vr::HmdMatrix34_t& pose) {
    // The identity supplies the bottom row 0, 0, 0, 1 that the 3x4 pose lacks. The translation
    // moves from m[0..2][3] to matrix[3][0..2].
    glm::mat4 matrix(1.0f);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row) matrix[column][row] = pose.m[row][column];
    return matrix;
}

void PlaceFacingOrigin(Control3D* control, const glm::vec3& point) {
    if (!control) return;
    // For the point (0, 0, -2), f is (0, 0, 2), s is (2, 0, 0) and u is (0, 2, 0): the attachment
    // is the identity and only the translation acts.
    const glm::vec3 f = -point;
    const glm::vec3 s = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), f);
    const glm::vec3 u = glm::cross(f, glm::vec3(1.0f, 0.0f, 0.0f));
    const float smallest = 1e-12f;
    // s vanishes on the y axis, u on the x axis and all three at the origin. These are squared
    // lengths, so the limit is a length of 1e-6; the negated test also turns away NaN.
    if (!(glm::dot(f, f) > smallest && glm::dot(s, s) > smallest && glm::dot(u, u) > smallest)) {
        Log(String::Format("No facing placement at (%g, %g, %g): the control stays where it is", point.x,
                           point.y, point.z));
        return;
    }
    glm::mat4 attachment(1.0f);
    attachment[0] = glm::vec4(glm::normalize(s), 0.0f);
    attachment[1] = glm::vec4(glm::normalize(u), 0.0f);
    attachment[2] = glm::vec4(glm::normalize(f), 0.0f);
    // The rotation goes into the attachment because SetTranslation overwrites the local matrix. A
    // device's control ignores this call and takes only the translation.
    control->SetAttachedMatrix(attachment);
    control->SetTranslation(point);
}

void BeginStencilClip(const std::function<void()>& mask) {
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glStencilMask(255);
    glStencilFunc(GL_ALWAYS, 1, 255);
    // All three outcomes write the reference value 1, so the mask marks its pixels even where the
    // depth test rejects it.
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    mask();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // Freezes the stencil, so drawing inside the clip cannot change its shape.
    glStencilMask(0);
    glStencilFunc(GL_EQUAL, 1, 255);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// Must pair with one BeginStencilClip: it restores the saved masks, tests and stencil settings,
// but not the stencil buffer's contents.
void EndStencilClip() { glPopAttrib(); }
