/*
 * Turns one slice plane into a picture, and mouse positions over that picture back into points on
 * the plane. OnDraw ends by raising renderRequest_; the next OnUpdate takes the flag down and
 * renders into the framebuffer named after the control, and a later OnDraw finds the picture under
 * that same name. The mouse handlers go through Forward, which converts positions with the bounds
 * OnUpdate stored, so an update has to run before conversions fit the control. Bounds and
 * orientation each have their own lock, held just long enough to copy the value.
 */
#include "anatomy/views/BodyArea2DView.h"

#include <GL/glew.h>

#include <memory>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/SlicePlane.h"
#include "anatomy/views/LiveFlagOverride.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/ThreadContract.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/GuiColors.h"

BodyArea2DView::BodyArea2DView(String controlName, const glm::dmat4& orientationMatrix, bool flipped,
                               bool negated)
    : Control(std::move(controlName), 0, 0, 0, 0), flip(flipped), negateNormal(negated),
      orientation_(orientationMatrix) {
    drawBorder = true;
}

BodyArea2DView::~BodyArea2DView() = default;

BodyArea2DView::Bounds BodyArea2DView::GetBounds() const {
    std::lock_guard hold(boundsLock_);
    return bounds_;
}

glm::dmat4 BodyArea2DView::GetOrientation() const {
    std::lock_guard hold(orientationLock_);
    return orientation_;
}

// Raises no render request itself: the new plane appears with the next render, which a view that
// is being drawn gets anyway.
void BodyArea2DView::SetOrientation(const glm::dmat4& orientationMatrix) {
    std::lock_guard hold(orientationLock_);
    orientation_ = orientationMatrix;
}

void BodyArea2DView::OnUpdate() {
    if (hidden || !TheDataSynk.Get()) return;
    // Read once, so that the bounds and the framebuffer are sized from the same numbers.
    const int w = width, h = height;
    // At 400 by 300 this gives left -200, right 200, bottom 150 and top -150; a flipped view ends
    // with bottom -150 and top 150.
    Bounds bounds{-w / 2.0, w / 2.0, h / 2.0, -h / 2.0};
    if (flip) std::swap(bounds.bottom, bounds.top);
    {
        // Stored before the render request is looked at, so the mouse conversion follows a resize
        // even in an update that renders nothing.
        std::lock_guard hold(boundsLock_);
        bounds_ = bounds;
    }
    // Reads and clears the request in one step. If the body area or framebuffer turns out to be
    // missing below, the request is spent and the next draw raises another; a hidden view has
    // already returned and keeps its request.
    if (!renderRequest_.exchange(false)) return;
    CHECK_MAIN_THREAD();
    const std::shared_ptr<FrameBufferObject> target = FrameBufferObject::Get(name, 2, w, h).lock();
    const BasicVolumeTexture::Pointer volume = GetTexture();
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area || !target) return;
    FrameBufferObject::BindDefault();
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    GL::MatrixGuard matrix;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    target->Bind();
    target->SelectBuffer(1, GL_COLOR_BUFFER_BIT, 1.0f);
    FrameBufferObject::BindDefault();
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    area->RenderSliceToTarget(target, GetFocusPoint(), GetOrientation(), volume, primary);
    FrameBufferObject::BindDefault();
}

void BodyArea2DView::OnDraw() {
    const OwnDrawingFrame ownFrame;
    if (!TheDataSynk.Get()) return;
    DrawBackground(GL::BackgroundColor);
    DrawBorder(DefaultBorderColor);
    // Find comes up empty before the first render; the view then shows background and border only,
    // but still asks for a render below.
    if (const std::shared_ptr<FrameBufferObject> target = FrameBufferObject::Find(name).lock()) {
        GL::MatrixGuard matrix;
        GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        target->BindColorTexture(1);
        glColor4ub(255, 255, 255, 255);
        // The quad is textured and coloured by the fixed-function pipeline, which a bound shader
        // program would replace.
        glUseProgram(0);
        // The slice's framebuffer holds its rows bottom first; unflipped the
        // view shows them top first, as the mouse's y grows downwards.
        const double vLow = flip ? 0.0 : 1.0;
        GL::DrawTexturedQuad(0.0, 1.0, vLow, 1.0 - vLow, 0.0, double(width), 0.0, double(height));
    }
    // The picture spans the whole control and covers the border drawn above, so the border is
    // drawn again on top.
    DrawBorder(DefaultBorderColor);
    renderRequest_ = true;
}

glm::dvec4 BodyArea2DView::GetFocusPoint() {
    if (!CurrentBodyArea()) return glm::dvec4(0.0);
    return BodyArea::GetClickPosition();
}

// Returns a direction, not a position: for the sagittal plane, whose third row is (1, 0, 0), a
// negating view gets (-1, 0, 0).
glm::dvec4 BodyArea2DView::GetSliceOrigin() const {
    const glm::dvec3 normal = sliceplane::Row(GetOrientation(), 2);
    return glm::dvec4(negateNormal ? -normal : normal, 0.0);
}

glm::dvec4 BodyArea2DView::GetHorizontalAxis() const { return glm::dvec4(sliceplane::Row(GetOrientation(), 0), 0.0); }

glm::dvec4 BodyArea2DView::GetVerticalAxis() const { return glm::dvec4(sliceplane::Row(GetOrientation(), 1), 0.0); }

MouseEventArgs BodyArea2DView::ToViewCoordinates(const MouseEventArgs& e) const {
    const Bounds b = GetBounds();
    const double w = width, h = height;
    MouseEventArgs converted = e;
    // In a 400 by 300 control the top left corner becomes (-200, -150). When flipped, bottom - top
    // is -300, so y changes sign and the same corner becomes (-200, 150).
    converted.x = (e.x - left) * w / (b.right - b.left) - b.right;
    converted.y = (e.y - top) * h / (b.bottom - b.top) - b.bottom;
    return converted;
}

MouseEventArgs BodyArea2DView::ToBodyAreaEvent(const MouseEventArgs& e) {
    MouseEventArgs converted = ToViewCoordinates(e);
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    // Without a body area there is no fit to undo, so the caller gets view coordinates instead of
    // a point on the plane.
    if (!area) return converted;
    const glm::dvec3 focus(GetFocusPoint());
    const glm::dvec3 normal(GetSliceOrigin());
    // The plane's signed distance from the origin along the normal. A focus of (10, 20, 30) gives
    // 30 for the normal (0, 0, 1) and -10 for (-1, 0, 0), so d and the normal must carry the same
    // sign choice.
    const double d = glm::dot(focus, normal);
    const glm::dmat4 orientation = GetOrientation();
    const glm::dmat4 fit = area->GetSliceFitMatrix(width, height, orientation);
    // Undoes the scaling that fits the slice to the control, with d as the third coordinate;
    // OntoPlane then takes the result to the plane.
    const glm::dvec3 v(glm::inverse(fit) * glm::dvec4(converted.x, converted.y, d, 1.0));
    const glm::dvec3 p = sliceplane::OntoPlane(orientation, v, normal, d);
    converted.x = p.x;
    converted.y = p.y;
    converted.z = p.z;
    return converted;
}

// The handler works on a converted copy, so the caller's event keeps its own coordinates and only
// the consumed flag travels back. The area and framebuffer stay in locals until the handler
// returns.
template <typename Call>
void BodyArea2DView::Forward(MouseEventArgs& e, Call call) {
    if (e.consumed) return;
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return;
    const HeldFrameBuffer target(name);
    if (!target.Get()) return;
    MouseEventArgs converted = ToBodyAreaEvent(e);
    call(*area, target.Get(), converted);
    e.consumed = e.consumed || converted.consumed;
}

void BodyArea2DView::OnMouseMove(MouseEventArgs& e) {
    Forward(e, [this](BodyArea& a, const auto& target, MouseEventArgs& c) {
        a.OnMouseMove2D(target, c, GetSliceOrigin(), primary);
    });
}

void BodyArea2DView::OnLeftClick(MouseEventArgs& e) {
    Forward(e, [this](BodyArea& a, const auto& target, MouseEventArgs& c) {
        a.OnLeftClick2D(target, c, GetSliceOrigin(), primary);
    });
}

void BodyArea2DView::OnRightClick(MouseEventArgs& e) {
    Forward(e, [this](BodyArea& a, const auto& target, MouseEventArgs& c) { a.OnRightClick2D(target, c, primary); });
}

void BodyArea2DView::OnLeftDrag(MouseEventArgs& e) {
    Forward(e, [this](BodyArea& a, const auto& target, MouseEventArgs& c) {
        // The body area's left drag reads the live 2D switch; a slice view is
        // a 2D view whatever the main scene shows.
        const LiveFlagOverride enabled(&CurrentDrawSettings::Enabled2D, true);
        a.OnLeftDrag2D(target, c, GetOrientation(), primary);
    });
}

void BodyArea2DView::OnRightDrag(MouseEventArgs& e) {
    Forward(e, [this](BodyArea& a, const auto& target, MouseEventArgs& c) {
        // The body area's right drag steps the slice only while the live 3D
        // switch is off; in a slice view it always steps.
        const LiveFlagOverride disabled(&CurrentDrawSettings::Enabled3D, false);
        a.OnRightDrag2D(target, c, GetSliceOrigin());
    });
}

void BodyArea2DView::OnMouseWheel(MouseEventArgs& e) {
    Forward(e, [this](BodyArea& a, const auto& target, MouseEventArgs& c) {
        a.OnMouseWheel2D(target, c, GetSliceOrigin(), primary);
    });
}
