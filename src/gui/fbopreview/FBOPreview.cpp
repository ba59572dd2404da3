/*
 * Draws one texture of a framebuffer inside a bordered black area. The mouse input thread swaps
 * the framebuffer and sets the index, while OnDraw takes its own copy of each before using them.
 * Releasing a replaced framebuffer is kept out of the lock and, off the main thread, is posted to
 * the render task queue.
 */
#include "gui/fbopreview/FBOPreview.h"

#include <GL/glew.h>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/window/GLState.h"
#include "gl/window/ThreadContract.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"
#include "gui/widgets/ScissorGuard.h"

FBOPreview::FBOPreview(String controlName, int topValue, int leftValue, int widthValue, int heightValue)
    : Control(std::move(controlName), topValue, leftValue, widthValue, heightValue) {}

FBOPreview::~FBOPreview() = default;

void FBOPreview::SetFramebuffer(std::shared_ptr<FrameBufferObject> framebuffer) {
    // After the swap this local holds the replaced framebuffer, so its reference is dropped, or
    // posted, only once the lock is free.
    std::shared_ptr<FrameBufferObject> previous = std::move(framebuffer);
    {
        std::lock_guard hold(framebufferLock_);
        framebuffer_.swap(previous);
    }
    if (!previous || GL::IsMainThread()) return;
    // The registry may have replaced it since, leaving this the last owner;
    // its deletion must run where the render context is.
    RenderTaskQueue::Post([previous = std::move(previous)]() mutable { previous.reset(); },
                          "FBOPreview::ReleaseFramebuffer");
}

std::shared_ptr<FrameBufferObject> FBOPreview::GetFramebuffer() const {
    std::lock_guard hold(framebufferLock_);
    return framebuffer_;
}

// An atomic reference needs a modifiable bool, so this method and Blends cannot be const as they
// stand.
bool FBOPreview::ShowsDepth() { return std::atomic_ref<bool>(showDepth).load(); }

bool FBOPreview::Blends() { return std::atomic_ref<bool>(blend).load(); }

void FBOPreview::OnDraw() {
    // Declared before the other guards, so it ends last: attributes and scissor are put back while
    // the matrix is still the control's own.
    const OwnDrawingFrame ownFrame;
    DrawBackground(Color(0, 0, 0, 255));
    DrawBorder(DefaultBorderColor);
    const ScissorGuard clipGuard(SharedFromThis());
    // Restores the blending, colour and texture state changed below, on the early return as well.
    const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    if (Blends())
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    // Colour is mixed by source alpha, while the alpha channel simply adds source and destination.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glColor4ub(DefaultForegroundColor.r, DefaultForegroundColor.g, DefaultForegroundColor.b, GuiOpacity);
    const std::shared_ptr<FrameBufferObject> framebuffer = GetFramebuffer();
    // The index is read once, so the range check and the draw agree even if another is chosen
    // meanwhile. With two colour textures 0 and 1 pass; the initial -1 does not.
    const int index = attachmentIndex;
    if (!framebuffer || index < 0 || index >= int(framebuffer->colorTextures.size())) return;
    glEnable(framebuffer->target);
    if (ShowsDepth())
        framebuffer->DrawDepthTexture(index, width, height);
    else
        framebuffer->DrawColorTexture(index, width, height);
    glDisable(framebuffer->target);
}
