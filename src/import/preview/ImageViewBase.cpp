/*
 * Holds one texture and carries it from a derived view's RenderImage to the screen. A render calls
 * PrepareTexture and then UploadGrey or UploadRgb under the render lock, and OnDraw takes the same
 * lock to draw the result. A failed upload gives the texture back, and since OnUpdate renders
 * whenever there is none, the next update tries again. The text and the properties form have a
 * lock of their own, so reading them does not wait for a render.
 */
#include "import/preview/ImageViewBase.h"

#include <GL/glew.h>

#include "foundation/text/VectorText.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/GLState.h"
#include "gl/window/ThreadContract.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/GuiColors.h"
#include "gui/controls/TreeState.h"
#include "import/dicom/DicomToolkit.h"
#include "platform/window/GLWindow.h"

namespace {

// The window background the views fill in and frame their pictures with.
const Color& WindowBackgroundColor() { return ColorBlack; }

// One count per view made in the process; it names the views apart.
String NextViewName(String name) {
    // Counting starts at 0, so the first view, if asked for as "ImagePreview", becomes
    // "ImagePreview0". The atomic add keeps two threads from taking the same number.
    static std::atomic<std::int64_t> made{0};
    return name + String(made.fetch_add(1));
}

}  // namespace

ImageViewBase::ImageViewBase(String name, int topValue, int leftValue, int widthValue, int heightValue)
    : Control(NextViewName(std::move(name)), topValue, leftValue, widthValue, heightValue) {
    // Compressed series decode, and pictures can be written compressed,
    // from the first view on.
    RegisterDicomDecoders();
    borderColor = WindowBackgroundColor();
}

ImageViewBase::~ImageViewBase() {
    // No lock: nothing else reaches a view being destroyed (its posted
    // renders hold it weakly), and on a thread without a context the release
    // posts the deletion, which no lock may be held for.
    if (texture) static_cast<void>(TextureManager::Instance().Release(texture));
}

void ImageViewBase::OnUpdate() {
    if (!HasTexture()) RenderImage();
}

void ImageViewBase::OnDraw() {
    const OwnDrawingFrame ownFrame;
    DrawBackground(WindowBackgroundColor());
    {
        std::lock_guard render(renderLock);
        if (texture) {
            const int w = width, h = height;
            // A picture of 512 by 256 in a view of 300 by 300 is drawn 300 by 150, at left 0 and
            // top (300 - 150) / 2 = 75. The background drawn before shows in the bands left over.
            const glm::dvec2 fitted =
                FitSizeKeepingAspect(glm::dvec2(texture->GetWidth(), texture->GetHeight()), glm::dvec2(w, h));
            const int drawnWidth = int(fitted.x), drawnHeight = int(fitted.y);
            GL::AttribGuard blending(GL_ENABLE_BIT);
            glEnable(GL_BLEND);
            // A DICOM image's first row is its top; a slice of a volume has
            // its first row at the bottom.
            texture->Draw((w - drawnWidth) / 2, (h - drawnHeight) / 2, drawnWidth, drawnHeight, GuiOpacity,
                          !upright);
        }
    }
    DrawBorder(borderColor);
}

void ImageViewBase::OnLeftClick(MouseEventArgs& e) { e.consumed = true; }

bool ImageViewBase::HasTexture() const {
    std::lock_guard render(renderLock);
    return texture != nullptr;
}

std::array<std::int32_t, 4> ImageViewBase::GetTextureSize() const {
    std::lock_guard render(renderLock);
    return texture ? texture->GetSize() : std::array<std::int32_t, 4>{};
}

std::uint32_t ImageViewBase::GetTextureId() const {
    std::lock_guard render(renderLock);
    return texture ? texture->GetId() : 0u;
}

String ImageViewBase::GetTextTemplate() const {
    std::lock_guard hold(fieldLock);
    return textTemplate;
}

void ImageViewBase::SetTextTemplate(const String& text) {
    std::lock_guard hold(fieldLock);
    textTemplate = text;
}

std::shared_ptr<PropertiesForm> ImageViewBase::GetPropertiesForm() const {
    std::lock_guard hold(fieldLock);
    return propertiesForm;
}

void ImageViewBase::SetPropertiesForm(std::shared_ptr<PropertiesForm> form) {
    // Declared outside the locked block so that, if this was the last hold on the old form, its
    // destructor runs after fieldLock is free.
    std::shared_ptr<PropertiesForm> previous;
    {
        std::lock_guard hold(fieldLock);
        previous = std::exchange(propertiesForm, std::move(form));
    }
    // The replaced form stays a child of the document; only this hold ends.
}

void ImageViewBase::SetValueRange(float smallest, float largest) {
    smallestValue = smallest;
    largestValue = largest;
}

void ImageViewBase::Rerender(const char* taskName) {
    // With a context the new picture is there when this returns; without one the caller goes on
    // with the old picture until the task has run. Posting needs the view to be owned by a shared
    // pointer already, so a constructor cannot take that path.
    if (platform::GLWindow::IsContextCurrent()) {
        RenderImage();
        return;
    }
    RenderTaskQueue::Post(
        [weak = std::weak_ptr<ImageViewBase>(SharedAs<ImageViewBase>())] {
            if (const Pointer view = weak.lock()) view->RenderImage();
        },
        taskName);
}

TextureHandle* ImageViewBase::PrepareTexture(const String& textureName, int pictureWidth, int pictureHeight,
                                             int components) {
    CHECK_CURRENT_CONTEXT();
    TextureManager& manager = TextureManager::Instance();
    // All four numbers must match. A view going from a grey picture of 512 by 512, {512, 512, 1,
    // 1}, to a colour one of the same size, {512, 512, 1, 3}, gives its texture back and allocates
    // another. Releasing also empties the pointer, which is what leads into the allocation below.
    if (texture && texture->GetSize() != std::array<std::int32_t, 4>{pictureWidth, pictureHeight, 1, components})
        static_cast<void>(manager.Release(texture));
    if (!texture) {
        const int allocated = manager.Allocate(textureName, 2);
        if (allocated != TextureResult::Done && allocated != TextureResult::AlreadyExists) return nullptr;
        texture = manager.Get(textureName);
        // A name that exists already is accepted above, so the handle is checked to be the one
        // asked for; any other is given back and the caller gets null.
        if (texture->GetName() != textureName) {
            static_cast<void>(manager.Release(texture));
            return nullptr;
        }
    }
    return texture.get();
}

// The caller already holds the render lock and ReleaseTexture takes it again on the failure paths,
// which works only because that mutex is recursive.
bool ImageViewBase::Upload(const void* bytes, int components, int pictureWidth, int pictureHeight) {
    if (!texture || !bytes) {
        ReleaseTexture();
        return false;
    }
    const bool grey = components == 1;
    const int uploaded = texture->Upload2D(bytes, components, pictureWidth, pictureHeight, GL_UNSIGNED_BYTE,
                                           grey ? GL_RED : GL_RGB, grey ? GL_R8 : GL_RGB8, GL_LINEAR,
                                           GL_CLAMP_TO_EDGE);
    if (uploaded != TextureResult::Done) {
        ReleaseTexture();
        return false;
    }
    // Only the red channel is stored, and sampling it plainly would give a red picture. With the
    // swizzle a stored byte of 128 reads as red, green and blue 128 with full alpha.
    if (grey) texture->SetSwizzle(GL_RED, GL_RED, GL_RED, GL_ONE);
    FinishForMainThread();
    return true;
}

bool ImageViewBase::UploadGrey(const void* bytes, int pictureWidth, int pictureHeight) {
    return Upload(bytes, 1, pictureWidth, pictureHeight);
}

bool ImageViewBase::UploadRgb(const void* bytes, int pictureWidth, int pictureHeight) {
    return Upload(bytes, 3, pictureWidth, pictureHeight);
}

void ImageViewBase::ReleaseTexture() {
    std::lock_guard render(renderLock);
    if (texture) static_cast<void>(TextureManager::Instance().Release(texture));
}

void ImageViewBase::FinishForMainThread() {
    // The main thread's own commands run in the order issued, so only another thread has to wait
    // here. The wait must come before the render lock is released.
    if (!GL::IsMainThread()) glFinish();
}
