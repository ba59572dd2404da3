/*
 * Shows a GL texture as a GUI control. SetBounds shrinks the control to the picture's shape unless
 * `stretch` is set, and OnDraw fits the picture into the current size and draws it as one textured
 * quad. Both first check that the texture is resident and has a usable size, and otherwise leave
 * without resizing or drawing.
 */
#include "vr/form/EyeViewerControl.h"

#include <array>

#include "foundation/text/VectorText.h"
#include "gl/textures/GLFormats.h"
#include "gl/window/GLState.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/GuiColors.h"
#include "gui/controls/TreeState.h"
#include "gui/textureviewer/TextureFacts.h"
#include "platform/window/GLWindow.h"

EyeViewerControl::EyeViewerControl(String nameValue, int topValue, int leftValue, int widthValue, int heightValue)
    : Control(std::move(nameValue), topValue, leftValue, widthValue, heightValue) {
    hidden = false;
    clip = false;
}

void EyeViewerControl::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    Control::SetBounds(topValue, leftValue, widthValue, heightValue);
    if (stretch) return;
    const GLuint name = texture;
    // The size is asked of GL, which needs a current context; without one the bounds stay as
    // given.
    if (name == 0 || !platform::GLWindow::IsContextCurrent() || !IsResidentTexture(name)) return;
    const std::array<int, 3> size = GL::GetTextureSize(name);
    const int w = size[0], h = size[1];
    if (w <= 0 || h <= 0) return;
    // The given height plays no part: the picture keeps its aspect ratio at
    // the given width.
    if (w <= widthValue) {
        // A picture that fits is not enlarged: 800 by 600 at a given width of 1000 stays 800 by
        // 600.
        SetWidth(w);
        SetHeight(h);
    } else {
        SetWidth(widthValue);
        // Computed in double and then cut to whole pixels: 1600 by 900 at a given width of 800
        // gives 800 * 900 / 1600 = 450.
        SetHeight(int(double(widthValue) * double(h) / double(w)));
    }
}

void EyeViewerControl::OnDraw() {
    const GLuint name = texture;
    if (!IsResidentTexture(name)) return;
    const std::array<int, 3> size = GL::GetTextureSize(name);
    if (size[0] <= 0 || size[1] <= 0) return;
    const int components = GL::GetTextureComponentCount(name);
    if (components < 1 || components > 4) return;

    const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    // The quad starts at the control's origin, so any room left over by the fit lies to the right
    // or below.
    const glm::dvec2 fitted = FitSizeKeepingAspect(glm::dvec2(size[0], size[1]), glm::dvec2(width.load(), height.load()));
    const Color tint = DefaultForegroundColor;
    glColor4ub(tint.r, tint.g, tint.b, GuiOpacity);
    glEnable(GL_BLEND);
    // Colour is mixed by the source's alpha, while the alpha channel adds source and destination.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);

    // GL pictures run bottom-up: the texture's first row (t = 0) goes to the
    // quad's lower edge, so the picture shows upright in the GUI's y-down frame.
    const DrawOffset o = DrawOrigin();
    const double x0 = o.x, y0 = o.y, x1 = o.x + fitted.x, y1 = o.y + fitted.y;
    glBegin(GL_QUADS);
    glTexCoord2d(0, 1);
    glVertex2d(x0, y0);
    glTexCoord2d(1, 1);
    glVertex2d(x1, y0);
    glTexCoord2d(1, 0);
    glVertex2d(x1, y1);
    glTexCoord2d(0, 0);
    glVertex2d(x0, y1);
    glEnd();

    glBindTexture(GL_TEXTURE_2D, 0);
}
