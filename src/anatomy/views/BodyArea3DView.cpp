/*
 * Shows the 3D scene inside a control by rendering it off screen and drawing the result as a
 * textured quad. OnDraw raises renderRequest_ and the next OnUpdate answers it, so the picture on
 * screen comes from an earlier update than the draw that asks for its successor. Both passes meet
 * in the framebuffer looked up by framebufferName. Mouse events take a separate path through
 * Forward, which needs the body area but, unlike the slice view's, no framebuffer.
 */
#include "anatomy/views/BodyArea3DView.h"

#include <GL/glew.h>

#include <cstdlib>
#include <utility>

#include <glm/vec2.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/text/VectorText.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/Camera.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/ThreadContract.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/GuiColors.h"
#include "gui/controls/TreeState.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/set/VolumeTexture.h"

namespace {

// OnUpdate asks for this many colour attachments, while OnDraw shows only attachment 0.
constexpr int AttachmentCount = 4;

// The 3D render loads its own perspective; the GUI's projection comes back.
class ProjectionGuard {
public:
    // glPushMatrix works on the stack of the current matrix mode, hence the switch to projection
    // and back. OpenGL promises a projection stack only two deep, so these guards should not be
    // nested freely.
    ProjectionGuard() {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    // Selects projection again because the code in between may have left another mode current;
    // popping there would unbalance a different stack.
    ~ProjectionGuard() {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    ProjectionGuard(const ProjectionGuard&) = delete;
    ProjectionGuard& operator=(const ProjectionGuard&) = delete;
};

}  // namespace

BodyArea3DView::BodyArea3DView(String controlName, int topValue, int leftValue, int widthValue, int heightValue,
                               String framebuffer)
    : Control(std::move(controlName), topValue, leftValue, widthValue, heightValue),
      framebufferName(std::move(framebuffer)) {
    drawBorder = true;
}

BodyArea3DView::~BodyArea3DView() = default;

std::shared_ptr<BodyArea3DView> MakeBodyArea3DView(const char* name, int top, int left, int width, int height,
                                                   const char* framebufferName) {
    return std::make_shared<BodyArea3DView>(String(name), top, left, width, height, String(framebufferName));
}

void BodyArea3DView::OnUpdate() {
    const BasicVolumeTexture::Pointer volume = GetTexture();
    // Held as a shared pointer, so the body area outlives the render even if the scene controller
    // lets go of it meanwhile.
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (area && renderRequest_) {
        CHECK_MAIN_THREAD();
        const std::shared_ptr<FrameBufferObject> target =
            FrameBufferObject::Get(framebufferName, AttachmentCount, GL::CellWidth, GL::CellHeight).lock();
        if (target) {
            GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
            GL::MatrixGuard matrix;
            // Declared last and therefore undone first: the projection is back before the matrix
            // and attribute guards unwind.
            const ProjectionGuard projection;
            glEnable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            area->Render3D(target, Camera::FindOrInsert("MainView"), volume);
            FrameBufferObject::BindDefault();
        }
    }
    // Cleared even when nothing could be rendered; the next draw asks again, so a missing body
    // area or framebuffer only delays the picture.
    renderRequest_ = false;
}

void BodyArea3DView::OnDraw() {
    const OwnDrawingFrame ownFrame;
    DrawBackground(GL::BackgroundColor);
    DrawBorder(DefaultBorderColor);
    const std::shared_ptr<FrameBufferObject> target = FrameBufferObject::Find(framebufferName).lock();
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    // A framebuffer can still exist after the scene's volume or ray caster is gone. Checking for
    // both keeps an old picture from being shown; the control is then left with its background and
    // border.
    if (target && synk && synk->GetVolumeTexture() && synk->GetRayCaster()) {
        const int w = width, h = height;
        const glm::dvec2 fitted =
            FitSizeKeepingAspect(glm::dvec2(target->width, target->height), glm::dvec2(w, h));
        // A 1600 by 800 framebuffer in a 400 by 300 control fits as 400 by 200. That gives x0 = 0
        // and y0 = 50, so the quad runs from (0, 50) to (400, 250) with equal bars above and
        // below.
        const int pictureWidth = int(fitted.x), pictureHeight = int(fitted.y);
        const int x0 = std::abs(pictureWidth - w) / 2, y0 = std::abs(pictureHeight - h) / 2;
        const int x1 = x0 + pictureWidth, y1 = y0 + pictureHeight;
        GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
        glColor4ub(255, 255, 255, GuiOpacity);
        // With lighting on, OpenGL would take the quad's colour from lights and materials and
        // ignore the white and the opacity set by glColor4ub.
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glEnable(GL_TEXTURE_2D);
        glActiveTexture(GL_TEXTURE0);
        target->BindColorTexture(0);
        // The framebuffer's rows are bottom first, the control's y grows
        // downwards.
        glBegin(GL_QUADS);
        glTexCoord2d(0.0, 1.0);
        glVertex2i(x0, y0);
        glTexCoord2d(1.0, 1.0);
        glVertex2i(x1, y0);
        glTexCoord2d(1.0, 0.0);
        glVertex2i(x1, y1);
        glTexCoord2d(0.0, 0.0);
        glVertex2i(x0, y1);
        glEnd();
    }
    DrawBorder(DefaultBorderColor);
    renderRequest_ = true;
}

// Divides by the control's size, so callers must rule out zero first, as Forward does. With left
// 100, width 400 and a scaled cell width of 1600, an event at x = 300 becomes 200 / 400 * 1600 =
// 800.
MouseEventArgs BodyArea3DView::ToViewportEvent(const MouseEventArgs& e) const {
    MouseEventArgs converted = e;
    const double w = width, h = height;
    converted.x = (e.x - left) / w * GL::ScaledCellWidth;
    converted.y = (e.y - top) / h * GL::ScaledCellHeight;
    return converted;
}

template <typename Call>
void BodyArea3DView::Forward(MouseEventArgs& e, Call call) {
    // A view without a size has no picture for the mouse to point into.
    if (e.consumed || width <= 0 || height <= 0) return;
    // The local pointer keeps the body area alive until its handler has returned. The handler
    // changes a converted copy, of which only the consumed flag is passed on to the caller's
    // event.
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return;
    MouseEventArgs converted = ToViewportEvent(e);
    call(*area, converted);
    e.consumed = e.consumed || converted.consumed;
}

void BodyArea3DView::OnMouseMove(MouseEventArgs& e) {
    Forward(e, [this](BodyArea& a, MouseEventArgs& c) { a.OnMouseMove3D(c, primary); });
}

void BodyArea3DView::OnLeftClick(MouseEventArgs& e) {
    Forward(e, [this](BodyArea& a, MouseEventArgs& c) { a.OnLeftClick3D(c, primary); });
}

void BodyArea3DView::OnRightClick(MouseEventArgs& e) {
    Forward(e, [this](BodyArea& a, MouseEventArgs& c) { a.OnRightClick3D(c, primary); });
}

void BodyArea3DView::OnLeftDrag(MouseEventArgs& e) {
    Forward(e, [this](BodyArea& a, MouseEventArgs& c) { a.OnLeftDrag3D(c, primary); });
}

void BodyArea3DView::OnRightDrag(MouseEventArgs& e) {
    // Right drag and wheel are passed on without the primary flag, so clearing it makes no
    // difference to these two calls.
    Forward(e, [](BodyArea& a, MouseEventArgs& c) { a.OnRightDrag3D(c); });
}

void BodyArea3DView::OnMouseWheel(MouseEventArgs& e) {
    Forward(e, [](BodyArea& a, MouseEventArgs& c) { a.OnMouseWheel3D(c); });
}
