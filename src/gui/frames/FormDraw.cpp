// The form's frame: ten textured quads of the five frame pictures (the
// right-hand corners mirrored), the content area's background and the
// title. Main thread only.
#include <GL/glew.h>

#include "gl/drawing/GuiTextureGuard.h"
#include "gl/drawing/IntQuads.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/frames/Form.h"

namespace {

enum class Mapping { Upright, Mirrored };

// Mirrored runs the horizontal texture coordinate from 1 to 0 instead of 0 to 1, so one corner
// picture serves both sides of the frame.
void Quad(const TextureHandle& picture, Mapping mapping, int x0, int y0, int x1, int y1) {
    picture.Bind();
    if (mapping == Mapping::Upright)
        GL::DrawTexturedQuadInt(0, 1, 0, 1, x0, x1, y0, y1);
    else
        GL::DrawTexturedQuadInt(1, 0, 0, 1, x0, x1, y0, y1);
}

constexpr int TitleX = 55;
constexpr int TitleY = 6;

}  // namespace

void Form::OnDraw() {
    const OwnDrawingFrame ownFrame;
    const int W = width, H = height;
    // The corner quads take their size from the pictures, and the strips between them take what is
    // left. All five pictures are dereferenced without a check, so they must exist before the
    // first draw.
    const int cw = titleCornerPicture->GetWidth(), ch = titleCornerPicture->GetHeight();
    const int bw = bottomCornerPicture->GetWidth(), bh = bottomCornerPicture->GetHeight();
    const int th = titlePicture->GetHeight();
    {
        GuiTextureGuard texturing;
        glColor4ub(DefaultForegroundColor.r, DefaultForegroundColor.g, DefaultForegroundColor.b, GuiOpacity);
        Quad(*titleCornerPicture, Mapping::Upright, 0, 0, cw, ch);
        Quad(*titleCornerPicture, Mapping::Mirrored, W - cw, 0, W, ch);
        Quad(*titlePicture, Mapping::Upright, cw, 0, W - cw, th);
        Quad(*bottomCornerPicture, Mapping::Upright, 0, H - bh, bw, H);
        Quad(*bottomCornerPicture, Mapping::Mirrored, W - cw, H - bh, W, H);
        // The fill starts 2 units in while the side edges are 3 wide, so the edges must be drawn
        // after it to cover its outermost unit on each side.
        Quad(*fillPicture, Mapping::Upright, 2, ch, W - 2, H - bh);
        Quad(*fillPicture, Mapping::Upright, cw, H - ch, W - cw, H);
        Quad(*edgePicture, Mapping::Upright, 0, ch, 3, H - bh);
        Quad(*edgePicture, Mapping::Upright, bw, H - 3, W - bw, H);
        Quad(*edgePicture, Mapping::Upright, W - 3, ch, W, H - bh);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (drawBackground) {
        const Color c = backgroundColor;
        glColor4ub(c.r, c.g, c.b, GuiOpacity);
        // The arguments are left, right, top, bottom. A form of 300 by 200 gets a background from
        // 10 to 290 across and 34 to 190 down.
        GL::DrawQuadInt(10, W - 10, 34, H - 10);
    }
    if (DefaultFont) {
        Color title = DefaultForegroundColor;
        title.a = GuiOpacity;
        DefaultFont->DrawText(title, TitleX, TitleY, GetText());
    }
}
