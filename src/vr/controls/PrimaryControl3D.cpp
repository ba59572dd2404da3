/*
 * Keeps track of the control a controller's ray rests on, and draws the floor and dome around the
 * user. UpdateHover picks the tree, orders the hits and hands the front one to SetHovered, which
 * swaps the hovered pointer under the root's lock and calls the leave and enter handlers. Each
 * root enters itself in g_liveRoots when constructed, so ForgetControl can clear a dying control
 * from it. Where both locks are needed, g_rootsLock is taken before the root's own.
 */
#include "vr/controls/PrimaryControl3D.h"

#include <algorithm>
#include <vector>

#include <GL/glew.h>

#include "foundation/time/Clock.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/MeshArrays.h"
#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "vr/controls/Programs3D.h"
#include "vr/input/ControllerChecks.h"

namespace {

// The roots alive (the process's one, and those tests make), for controls
// that die while hovered.
std::mutex g_rootsLock;
std::vector<PrimaryControl3D*> g_liveRoots;

std::int32_t Now() { return std::int32_t(MonotonicMilliseconds()); }

// The foreground camera view: the interface is not drawn into it.
constexpr std::int32_t kForegroundCameraView = -2;

// The view is the low 32 bits read as signed: 0xFFFFFFFE gives -2, the foreground camera view.
std::int32_t CurrentViewIndex() { return std::int32_t(std::uint32_t(GL::CurrentCell.load() & 0xFFFFFFFFu)); }

}  // namespace

std::shared_ptr<PrimaryControl3D> PrimaryControl3D::GetInstance() {
    // Made once, thread-safely; lives for the process.
    static const std::shared_ptr<PrimaryControl3D> instance = Control3D::Make<PrimaryControl3D>();
    return instance;
}

void PrimaryControl3D::ForgetControl(const Control3D* control) {
    std::lock_guard<std::mutex> roots(g_rootsLock);
    for (PrimaryControl3D* root : g_liveRoots) {
        if (root == control) continue;
        std::lock_guard<std::mutex> guard(root->lock_);
        // Set anew for each root, because a failed exchange overwrites it with that root's hovered
        // control.
        Control3D* expected = const_cast<Control3D*>(control);
        if (root->hovered_.compare_exchange_strong(expected, nullptr)) {
            root->hoverStamp_ = Now();
            NoteTreeChange();
        }
    }
}

PrimaryControl3D::PrimaryControl3D() : Control3D(nullptr, glm::mat4(1.0f), -1), hoverStamp_(Now()) {
    std::lock_guard<std::mutex> roots(g_rootsLock);
    g_liveRoots.push_back(this);
}

// Waits for a ForgetControl walk in progress, so the walk cannot reach a root that is already
// gone.
PrimaryControl3D::~PrimaryControl3D() {
    std::lock_guard<std::mutex> roots(g_rootsLock);
    g_liveRoots.erase(std::remove(g_liveRoots.begin(), g_liveRoots.end(), this), g_liveRoots.end());
}

Control3D* PrimaryControl3D::GetHovered() const { return hovered_.load(); }

std::int32_t PrimaryControl3D::GetHoverTime() const { return Now() - hoverStamp_.load(); }

// The root's lock stays held through both handlers, so they must not call SetHovered on this root
// or destroy a control: either would take the same lock again.
void PrimaryControl3D::SetHovered(Control3D* control, std::int32_t device) {
    std::lock_guard<std::mutex> guard(lock_);
    Control3D* const old = hovered_.load();
    // Hovering the same control again keeps the old stamp, so GetHoverTime goes on counting.
    if (control == old || !IsPointingController(std::uint32_t(device))) return;
    if (old) old->OnHoverLeave(device);
    hovered_ = control;
    hoverStamp_ = Now();
    NoteTreeChange();
    if (control) control->OnHoverEnter(device);
}

bool PrimaryControl3D::UpdateHover(std::uint32_t device, const glm::vec4& origin, const glm::vec4& direction) {
    if (Carrying) return false;
    Control3D* const before = hovered_.load();
    Control3DHits hits;
    {
        const PickCacheTurn turn;
        hits = Control3D::Pick(std::int32_t(device), glm::mat4(1.0f), origin, direction);
    }
    // Pairs sort by distance, then by address. With a backdrop at 1.0 and windows at 3.0 and 2.0,
    // the sort gives 1.0, 2.0, 3.0 and the partition then 2.0, 3.0, 1.0, so the window at 2.0 is
    // hovered.
    std::sort(hits.begin(), hits.end());
    // What the eye shows in front wins: a window before the scene's
    // picture takes the hover even where the scene's box lies nearer.
    std::stable_partition(hits.begin(), hits.end(),
                          [](const std::pair<float, Control3D*>& hit) { return !hit.second->IsBackdrop(); });
    SetHovered(hits.empty() ? nullptr : hits.front().second, std::int32_t(device));
    return hovered_.load() != before;
}

void PrimaryControl3D::DrawContent(const glm::mat4&) {
    if (CurrentViewIndex() == kForegroundCameraView) return;
    const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    const glm::dvec3 centre(0.0, -1.5, 0.0);
    const glm::dvec3 up(0.0, 1.0, 0.0);
    // A mesh that could not be made stays null and is tried again at the next draw.
    if (!dome_) {
        dome_ = ComplexObject::MakeHemisphere(centre, up, 5.0);
        if (dome_) dome_->UploadBuffers();
    }
    if (!floor_) {
        floor_ = ComplexObject::MakeDisc(centre, up, 5.0);
        if (floor_) floor_->UploadBuffers();
        ++meshBuilds_;
    }
    GL::BeginMeshArrays();
    const std::shared_ptr<glShader> floorProgram = FloorProgram();
    if (floor_ && ShowFloor && floorProgram && floorProgram->IsLinked()) {
        glUseProgram(floorProgram->GetProgram());
        CurrentProgramId = floorProgram->GetProgram();
        // The numbers are the uniform locations in kFloorFragment: Color, Size, Radius. Size 2
        // makes squares 0.5 wide. At x 0.6, z 0.1 the checker sum is 1 + 0, odd, so the square is
        // white, faded to about 0.86.
        glUniform4f(4, 0.5f, 0.5f, 0.6f, 1.0f);
        glUniform1f(10, 2.0f);
        glUniform1f(20, 4.5f);
        floor_->DrawElements();
        glUseProgram(0);
        CurrentProgramId = 0;
    }
    if (dome_ && ShowDome) {
        // A plain wire grey: no lighting or texture of the scene's state.
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glColor4f(0.25f, 0.25f, 0.25f, 1.0f);
        glLineWidth(2.0f);
        dome_->DrawElements();
    }
    GL::EndMeshArrays();
}
