// Drawing one viewer: the texture fitted into the control at its aspect,
// through a viewer program or fixed-function texturing, the large
// picture's options applied, and the texel under the mouse as the tooltip.
// Main thread, render context current.
#include <GL/glew.h>

#include <array>
#include <optional>
#include <utility>

#include "foundation/text/VectorText.h"
#include "gl/view/SceneNearFar.h"
#include "gl/window/GLState.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"
#include "gui/textureviewer/TexelReadout.h"
#include "gui/textureviewer/TextureFacts.h"
#include "gui/textureviewer/TextureViewerControl.h"
#include "gui/textureviewer/TextureViewerForm.h"
#include "gui/textureviewer/ViewerPrograms.h"
#include "gui/widgets/ToggleButtons.h"

namespace {

// The form's toggles as the large picture applies them; a thumbnail
// applies none.
struct PictureOptions {
    bool apply = false;
    bool rectangle = false;
    bool blend = false;
    bool flip = false;
    std::array<GLint, 4> swizzle{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

PictureOptions OptionsFor(const TextureViewerControl* control) {
    const std::shared_ptr<TextureViewerForm> form = GetTextureViewerForm();
    if (!form || form->pictureTexture.get() != control) return {};
    PictureOptions options;
    options.apply = true;
    options.rectangle = form->toggleRectangle->IsChecked();
    options.blend = form->toggleBlending->IsChecked();
    options.flip = form->toggleFlipVertical->IsChecked();
    options.swizzle = form->ChannelSwizzle();
    return options;
}

// The swizzle is state of the texture object itself, not of this draw:
// left set, every other user of the texture (the GUI's own framebuffer
// among them) would sample it with the channel chosen here. So the
// texture's own swizzle is put back when the draw is done.
class SwizzleKeeper {
public:
    explicit SwizzleKeeper(GLuint texture) : texture_(texture) {
        glGetTextureParameteriv(texture_, GL_TEXTURE_SWIZZLE_RGBA, saved_.data());
    }
    ~SwizzleKeeper() { glTextureParameteriv(texture_, GL_TEXTURE_SWIZZLE_RGBA, saved_.data()); }
    SwizzleKeeper(const SwizzleKeeper&) = delete;
    SwizzleKeeper& operator=(const SwizzleKeeper&) = delete;

private:
    GLuint texture_;
    std::array<GLint, 4> saved_{};
};

// The viewer program for the target and format; none for fixed-function
// texturing.
std::optional<ViewerPrograms::Kind> ProgramFor(GLenum target, const FormatClass& format) {
    if (format.depthRenderable && target == GL_TEXTURE_2D) return ViewerPrograms::Kind::Depth;
    if (format.depthRenderable && target == GL_TEXTURE_2D_MULTISAMPLE) return ViewerPrograms::Kind::MultisampleDepth;
    if (target == GL_TEXTURE_2D_MULTISAMPLE) return ViewerPrograms::Kind::MultisampleColour;
    return std::nullopt;
}

// (0, qh) at (0, vLow), (0, 0) at (0, vHigh), (qw, 0) at (uMax, vHigh) and
// (qw, qh) at (uMax, vLow); r = 0.5 picks the middle slice of a 3D texture.
void DrawPictureQuad(double qw, double qh, double uMax, double vLow, double vHigh) {
    glBegin(GL_QUADS);
    glTexCoord3d(0, vLow, 0.5);
    glVertex2d(0, qh);
    glTexCoord3d(0, vHigh, 0.5);
    glVertex2d(0, 0);
    glTexCoord3d(uMax, vHigh, 0.5);
    glVertex2d(qw, 0);
    glTexCoord3d(uMax, vLow, 0.5);
    glVertex2d(qw, qh);
    glEnd();
}

}  // namespace

void TextureViewerControl::OnDraw() {
    const OwnDrawingFrame ownFrame;
    ViewerPrograms::Build();
    const GLuint name = texture;
    const std::optional<TextureFacts> recorded = RecordTextureFacts(name);
    if (!recorded) return;
    const TextureFacts& facts = *recorded;
    if (facts.width == 0 || facts.height == 0 || facts.depth == 0) return;

    // Finding the target binds the texture, so the state is saved first.
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    const GLenum textureTarget = BindAndFindTextureTarget(name);
    GLenum target = textureTarget;
    const FormatClass format = ClassifyFormat(target, facts.internalFormat);
    if (!format.colourRenderable && !format.depthRenderable) {
        glBindTexture(textureTarget, 0);
        return;
    }
    double qw = 0, qh = 0;
    PictureSize(qw, qh);
    double uMax = 1, vLow = 0, vHigh = 1;

    const PictureOptions options = OptionsFor(this);
    std::optional<SwizzleKeeper> swizzleKeeper;
    if (options.apply) {
        if (options.rectangle) {
            target = GL_TEXTURE_RECTANGLE;
            uMax = facts.width;
            vHigh = facts.height;
        }
        if (options.blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        swizzleKeeper.emplace(name);
        glTextureParameteriv(name, GL_TEXTURE_SWIZZLE_RGBA, options.swizzle.data());
        if (options.flip) std::swap(vLow, vHigh);
    }
    glColor4ub(DefaultForegroundColor.r, DefaultForegroundColor.g, DefaultForegroundColor.b, GuiOpacity);

    const std::optional<ViewerPrograms::Kind> program = ProgramFor(target, format);
    // A program that failed to build draws nothing: fixed-function
    // texturing would show a depth or multisample texture wrongly.
    bool ready = true;
    if (program)
        ready = ViewerPrograms::Use(*program, GL::SceneNearFar.nearDistance, GL::SceneNearFar.farDistance);
    else
        glEnable(target);
    if (ready) DrawPictureQuad(qw, qh, uMax, vLow, vHigh);
    // glBindTexture, not glBindTextureUnit: Mesa's glBindTextureUnit does
    // not flush the quad it still holds, which would then be drawn without
    // the texture.
    glBindTexture(textureTarget, 0);
    if (program) {
        if (ready) ViewerPrograms::End();
    } else {
        glDisable(target);
    }
    swizzleKeeper.reset();

    if (IsMouseOver() && target == GL_TEXTURE_2D) {
        const TexelPosition texel = TexelUnderMouse(mouseX, mouseY, qw, qh, facts.width, facts.height);
        SetTooltip(ReadTexelText(name, texel, format));
    }
}
