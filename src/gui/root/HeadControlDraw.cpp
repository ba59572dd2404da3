// Drawing the GUI: the render tasks, the tree, the open menu and the
// tooltip, and the multisampled framebuffer the GUI is drawn into and
// composited from. Main thread, render context current.
//
// The GUI is often empty while volumes are viewed, and clearing and
// compositing a multisampled framebuffer of the window's size is most of a
// frame's cost then. So the tree's drawing into the framebuffer is watched
// with an occlusion query: a frame that drew no sample and ran no render
// task left it as clear as it was, the composite would discard every
// fragment and is skipped, and the next frame need not clear it again. The
// answer is not waited for: the GPU skips the composite on it (conditional
// rendering), and the next frame reads it to decide on the clear when the
// GL has it by then, clearing when it has not.
// Everything written into the framebuffer goes through Draw; render tasks
// may clear or blit into it unseen by the query, so any task run counts as
// drawing. Stencil marks made by failing fragments (the stencil clip) are
// not seen either; every clip clears the stencil before it marks it.
#include <GL/glew.h>

#include <array>
#include <optional>

#include "foundation/threads/FrameDemand.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/time/Clock.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/MainWindow.h"
#include "gl/window/ThreadContract.h"
#include "gl/window/WindowState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/framebuffer/AnySamplesQuery.h"
#include "gui/framebuffer/Framebuffer.h"
#include "gui/framebuffer/WindowAreaSplit.h"
#include "gui/root/HeadControl.h"
#include "platform/window/GLWindow.h"

namespace {

// Made and used on the main thread only.
std::shared_ptr<Framebuffer> guiFramebuffer;

// What is known of the GUI framebuffer's contents; follows guiFramebuffer.
struct GuiFramebufferContents {
    AnySamplesQuery treeDrawing;
    // Every colour sample transparent, depth and stencil as cleared.
    bool clear = false;
    // It was clear when the watched tree drawing began and no render task
    // ran: it still is unless the query saw a sample.
    bool clearUnlessTreeDrew = false;
};

// Made and used on the main thread only, with guiFramebuffer.
std::shared_ptr<GuiFramebufferContents> contents;

bool GuiFramebufferBoundForDrawing() {
    if (!guiFramebuffer || !contents) return false;
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    return GLuint(bound) == guiFramebuffer->framebuffer;
}

// Ends the query however the drawing it watches leaves.
class QueryEnd {
public:
    explicit QueryEnd(AnySamplesQuery* query) : query_(query) {}
    ~QueryEnd() {
        if (query_) query_->End();
    }
    QueryEnd(const QueryEnd&) = delete;
    QueryEnd& operator=(const QueryEnd&) = delete;

private:
    AnySamplesQuery* query_;
};

constexpr std::int32_t kGuiSamples = 4;
constexpr double kTooltipOffset = 20;

// Render tasks run inside the GUI framebuffer's binding and may bind their
// own framebuffers, viewports and projections; the GUI goes on drawing into
// what was set before them.
class DrawTargetKeeper {
public:
    DrawTargetKeeper() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer_);
        glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer_);
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode_);
        glGetDoublev(GL_PROJECTION_MATRIX, projection_.data());
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView_.data());
        viewport_ = GL::CurrentViewport;
        projection2D_ = GL::Projection2D;
    }

    void Restore() const {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer_));
        glDrawBuffer(GLenum(drawBuffer_));
        GL::SetViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
        GL::Projection2D = projection2D_;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(projection_.data());
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(modelView_.data());
        glMatrixMode(GLenum(matrixMode_));
    }

private:
    GLint drawFramebuffer_ = 0;
    GLint readFramebuffer_ = 0;
    GLint drawBuffer_ = GL_BACK;
    GLint matrixMode_ = GL_MODELVIEW;
    std::array<GLdouble, 16> projection_{};
    std::array<GLdouble, 16> modelView_{};
    GL::ViewportRect viewport_;
    GL::Matrix4d projection2D_{};
};

}  // namespace

void HeadControl::Draw() {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    // Only a queue seen waiting is drained: a task posted after the look
    // waits for the next frame, so none runs unnoticed.
    const bool tasksRun = RenderTaskQueue::WaitingCount() > 0;
    if (tasksRun) {
        const DrawTargetKeeper target;
        RenderTaskQueue::RunAll();
        target.Restore();
    }
    // Checked after the tasks: one may have released or remade the
    // framebuffer. Held here in case the tree does.
    const std::shared_ptr<GuiFramebufferContents> watched =
        GuiFramebufferBoundForDrawing() && !contents->treeDrawing.Running() ? contents : nullptr;
    if (!watched) {
        DrawTree();
        return;
    }
    // From here on what it holds hangs on the query's answer, if on anything.
    const bool wasClear = watched->clear && !tasksRun;
    watched->clear = false;
    watched->clearUnlessTreeDrew = false;
    watched->treeDrawing.Begin();
    {
        const QueryEnd end(&watched->treeDrawing);
        DrawTree();
    }
    watched->clearUnlessTreeDrew = wasClear;
}

void HeadControl::DrawTree() {
    {
        GL::MatrixGuard matrix;
        Control::Draw();
    }
    {
        GL::MatrixGuard matrix;
        DrawOpenList();
    }
    if (const ControlPtr menu = GetOpenMenu()) {
        GL::MatrixGuard matrix;
        menu->Draw();
    }
    DrawTooltip();
}

void HeadControl::DrawTooltip() {
    if (!DefaultFont) return;
    const MouseEventArgs mouse = GetCurrentMouseEvent();
    const ControlPtr control = FindControlAt(GetMouseOver(), mouse);
    if (!control) return;
    const String tooltip = control->GetTooltip();
    if (tooltip.empty()) return;
    if ((mouse.leftButton || mouse.rightButton) && !control->ShowsTooltipWhilePressed()) return;
    // The delay counts whole seconds of hovering on the program's clock; a
    // delay of 0 shows the tooltip at once.
    const int delay = control->GetTooltipDelay();
    const double hovered = MonotonicMilliseconds() - GetHoverStartTime();
    if (delay > 0 && !(hovered > delay * 1000.0)) {
        // It shows on the clock, with no event to wake the loop.
        FrameDemand::RequestAt(GetHoverStartTime() + delay * 1000.0 + 1.0);
        return;
    }

    GL::MatrixGuard matrix;
    glLoadIdentity();
    const Font::Lines lines = DefaultFont->SplitLines(tooltip);
    DefaultFont->DrawLinesBoxed(foregroundColor, int(mouse.x) + kTooltipOffset, int(mouse.y) + kTooltipOffset,
                                lines);
}

// The framebuffer follows the window's size: one left at an earlier size
// would stretch the GUI out of step with where the mouse hits it.
void HeadControl::CreateGuiFramebuffer() {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (!guiFramebuffer || guiFramebuffer->width != GL::WindowWidth || guiFramebuffer->height != GL::WindowHeight) {
        ReleaseGuiFramebuffer();
        guiFramebuffer = std::make_shared<Framebuffer>(GL::WindowWidth, GL::WindowHeight, kGuiSamples, true);
        // An incomplete framebuffer is logged by the check and used all the same.
        static_cast<void>(guiFramebuffer->Initialize());
        // A new framebuffer's contents are undefined until cleared.
        contents = std::make_shared<GuiFramebufferContents>();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, guiFramebuffer->framebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    if (contents->clearUnlessTreeDrew) {
        // The last frame's answer, read only when the GL has it: without
        // it the framebuffer is cleared rather than waited for.
        const std::optional<bool> drew = contents->treeDrawing.ReadyAnswer();
        contents->clear = drew.has_value() && !*drew;
        contents->clearUnlessTreeDrew = false;
    }
    if (!contents->clear) {
        const std::array<GLfloat, 4> transparent = {0, 0, 0, 0};
        glClearBufferfv(GL_COLOR, 0, transparent.data());
        glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
        // A scissored clear leaves the rest as it was.
        contents->clear = !glIsEnabled(GL_SCISSOR_TEST);
    }
    GL::SetProjection2D(GL::ScaledCellWidth, GL::ScaledCellHeight);
    // In passive stereo the GUI is drawn into the current eye's cell; the
    // composite covers the whole window and leaves the other cell as it is.
    GL::SetViewport(GL::CellOrigin.x, GL::CellOrigin.y, GL::CellWidth, GL::CellHeight);
    glEnable(GL_MULTISAMPLE);
}

void HeadControl::DrawGuiFramebuffer() { DrawGuiFramebufferUnder({}, nullptr); }

// The composite hung on the query is a point where a software rasteriser
// must finish everything drawn so far to know the answer: anything drawn
// after it starts a second pass of the rasteriser over the window, which
// for the few glyphs of a caption cost about as much as the whole empty
// GUI frame. So the layers over the GUI go before that point, with the
// composite of the areas they cover drawn under them unconditionally (over
// a framebuffer the tree left clear it changes no pixel) and the rest of
// the window's composite after them, hung on the answer as before.
void HeadControl::DrawGuiFramebufferUnder(const std::vector<GL::ViewportRect>& areas,
                                          const std::function<void()>& drawOver) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    const auto drawLayers = [&] {
        if (drawOver) drawOver();
    };
    if (!guiFramebuffer) {
        drawLayers();
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GL::DefaultFramebuffer);
    glDrawBuffer(GL::DefaultDrawBuffer);
    GL::SetWindowProjection2D();
    // Over a clear framebuffer the tree drew nothing into, the composite
    // would discard every fragment: the GPU skips it on the query's answer.
    // Where the tree was not watched, what was drawn is unknown: composite
    // it and clear it next time.
    const bool skippable = contents->clearUnlessTreeDrew;
    contents->clear = false;
    // A scissor already set would have to be cut with each part.
    const bool split = skippable && drawOver && !areas.empty() && !glIsEnabled(GL_SCISSOR_TEST);
    const WindowAreaSplit parts =
        split ? SplitWindowByAreas(GL::WindowWidth, GL::WindowHeight, areas) : WindowAreaSplit{};
    // The composite's own state, set and put back around each part.
    const auto composite = [&](const std::vector<GL::ViewportRect>* within, bool onAnswer) {
        GL::MatrixGuard matrix;
        glLoadIdentity();
        GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The scene's depth and stencil must not hide the GUI laid over it.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        // The layers may have set the viewport to a cell: the composite
        // covers the window it was made for.
        glViewport(0, 0, GL::WindowWidth, GL::WindowHeight);
        const auto draw = [&] {
            if (!within) {
                guiFramebuffer->DrawComposite();
                return;
            }
            glEnable(GL_SCISSOR_TEST);
            for (const GL::ViewportRect& rect : *within) {
                glScissor(rect.x, rect.y, rect.width, rect.height);
                guiFramebuffer->DrawComposite();
            }
        };
        if (onAnswer)
            contents->treeDrawing.DrawIfAnyPassed(draw);
        else
            draw();
    };
    if (!split) {
        composite(nullptr, skippable);
        drawLayers();
        return;
    }
    if (!parts.inside.empty()) composite(&parts.inside, false);
    drawLayers();
    if (!parts.outside.empty()) composite(&parts.outside, true);
}

std::shared_ptr<Framebuffer> HeadControl::GetGuiFramebuffer() { return guiFramebuffer; }

void HeadControl::ReleaseGuiFramebuffer() {
    contents.reset();
    guiFramebuffer.reset();
}

void HeadControl::RenderFrameNow() {
    CHECK_MAIN_THREAD();
    // Asked from a render task, the frame would drain the queue inside the
    // drain and swap in the middle of the frame that runs the task; the
    // frame being drawn shows the task's work instead.
    if (RenderTaskQueue::IsDraining()) return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    MouseEventArgs centre(GL::ScaledCellWidth / 2, GL::ScaledCellHeight / 2, 0);
    OnMouseMove(centre);
    Update();
    Draw();
    if (GL::Window) GL::Window->SwapBuffers();
}
