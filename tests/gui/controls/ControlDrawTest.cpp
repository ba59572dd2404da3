// A control tree drawn into the test window and read back: background at the
// GUI opacity, the border's edges and its highlight under the mouse, a
// texture stored bottom row first drawn upright, the clip, the drawing order,
// the GUI scale, and the running origin plain controls are drawn at. The
// matrix push count stays balanced after every draw.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "gl/drawing/GuiTextureGuard.h"
#include "gl/drawing/StencilClip.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/GLState.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/StencilClipControl.h"
#include "gui/support/RecordingControl.h"
#include "support/GuiFixture.h"

using guitest::Make;
using testsupport::Rgba;

namespace {

// Alpha is left out here, which is why IsColour can pass 0 for it; a test that cares about alpha
// reads the pixel's a itself.
bool SameColour(const Rgba& a, const Rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

::testing::AssertionResult IsColour(const Rgba& actual, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (SameColour(actual, {r, g, b, 0})) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << ") instead of (" << int(r) << ", " << int(g) << ", " << int(b) << ")";
}

class ControlDraw : public testsupport::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        pushCount_ = GL::MatrixPushCount;
    }
    void TearDown() override {
        EXPECT_EQ(GL::MatrixPushCount, pushCount_) << "every push popped";
        EXPECT_EQ(GuiTextureGuard::Depth(), 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // Null in tests that never called RedBelowBlue. The handle goes back before the name it
        // was got under is deallocated.
        if (texture_) TextureManager::Instance().Release(texture_);
        TextureManager::Instance().Deallocate("ControlDraw.Picture");
        GuiFixture::TearDown();
    }

    // Two rows stored bottom first: red at the bottom, blue on top.
    const TextureHandle& RedBelowBlue() {
        EXPECT_EQ(TextureManager::Instance().Allocate("ControlDraw.Picture", 2), 1);
        texture_ = TextureManager::Instance().Get("ControlDraw.Picture");
        const std::uint8_t texels[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
        // Nearest filtering keeps the two rows unmixed when they are stretched over a larger
        // rectangle, so the tests can compare exact reds and blues.
        EXPECT_EQ(texture_->Upload2D(texels, 4, 2, 2, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, GL_NEAREST,
                                     GL_CLAMP_TO_EDGE),
                  1);
        return *texture_;
    }

    std::unique_ptr<TextureHandle> texture_;

private:
    std::int32_t pushCount_ = 0;
};

// Draws the texture over its rectangle from OnDraw.
class Picture : public Control {
public:
    Picture(const TextureHandle& texture, int top, int left, int width, int height)
        : Control("Picture", top, left, width, height), texture_(texture) {}
    void OnDraw() override { DrawTexture(texture_); }

private:
    // A reference, not a copy: the texture has to outlive each draw of this control. In these
    // tests the fixture's texture_ owns it.
    const TextureHandle& texture_;
};

// Fills its rectangle from OnDraw in its own colour.
class Filler : public Control {
public:
    // The order is top, left, width, height, while WindowPixel takes x before y: a control at 10,
    // 100 here is read back from column 100, row 10.
    Filler(const char* name, Color colour, int top, int left, int width, int height)
        : Control(name, top, left, width, height), colour_(colour) {}
    void OnDraw() override { DrawBackground(colour_); }

private:
    Color colour_;
};

}  // namespace

TEST_F(ControlDraw, BackgroundFillsTheRectangleAtGuiOpacity) {
    GuiOpacity = 128;
    // Top 30, left 20, 40 wide and 20 high: columns 20 to 59 and rows 30 to 49. The pixels below
    // probe two of its corners and the first ones outside.
    auto c = Make("C", 30, 20, 40, 20, root);
    c->drawBackground = true;
    c->backgroundColor = Color(0, 200, 0, 255);
    root->DrawGui();

    const Rgba inside = WindowPixel(20, 30);
    // The green comes back as 200 and not about 100, so half opacity ends up in the alpha value
    // and does not darken the colour against the black window.
    EXPECT_TRUE(IsColour(inside, 0, 200, 0));
    EXPECT_EQ(inside.a, 128) << "the colour's own alpha gives way to the GUI's";
    EXPECT_TRUE(IsColour(WindowPixel(59, 49), 0, 200, 0));
    EXPECT_TRUE(IsColour(WindowPixel(60, 40), 0, 0, 0)) << "right of the rectangle";
    EXPECT_TRUE(IsColour(WindowPixel(40, 50), 0, 0, 0)) << "below it";
    EXPECT_TRUE(IsColour(WindowPixel(19, 40), 0, 0, 0)) << "left of it";
}

// The lines lie on x = 1 and x = width, pixel boundaries: the rasteriser
// lights the pixel columns left of them, the control's first and last.
TEST_F(ControlDraw, BorderLinesOnXOneAndXWidthLightTheControlsOuterColumns) {
    // With left = 20 the lines fall on window x = 21 and x = 60, and the columns to their left are
    // 20 and 59.
    auto c = Make("C", 30, 20, 40, 20, root);
    c->drawBorder = true;
    root->DrawGui();

    // The control covers window pixels 20..59 across.
    EXPECT_TRUE(IsColour(WindowPixel(20, 40), 0, 0, 250)) << "left edge, the line on x = 1";
    EXPECT_TRUE(IsColour(WindowPixel(21, 40), 0, 0, 0));
    EXPECT_TRUE(IsColour(WindowPixel(59, 40), 0, 0, 250)) << "right edge, the line on x = width";
    EXPECT_TRUE(IsColour(WindowPixel(58, 40), 0, 0, 0));
    EXPECT_TRUE(IsColour(WindowPixel(60, 40), 0, 0, 0)) << "nothing outside the control";
    EXPECT_TRUE(IsColour(WindowPixel(19, 40), 0, 0, 0));
    EXPECT_TRUE(IsColour(WindowPixel(40, 40), 0, 0, 0)) << "the inside stays empty";
}

TEST_F(ControlDraw, BorderTakesTheHighlightColourWhileUnderTheMouse) {
    auto c = Make("C", 30, 20, 40, 20, root);
    c->drawBorder = true;
    c->borderColor = Color(255, 0, 0, 255);
    root->DrawGui();
    EXPECT_TRUE(IsColour(WindowPixel(20, 40), 255, 0, 0));

    Control::SetMouseOver(c);
    root->DrawGui();
    EXPECT_TRUE(IsColour(WindowPixel(20, 40), 128, 128, 255));
}

TEST_F(ControlDraw, TextureStoredBottomRowFirstIsDrawnUpright) {
    // The picture covers rows 40 to 99, so the rows of texels meet at row 70; rows 50 and 90 lie
    // well inside either half.
    root->AddChild(std::make_shared<Picture>(RedBelowBlue(), 40, 40, 60, 60));
    root->DrawGui();
    EXPECT_TRUE(IsColour(WindowPixel(70, 50), 0, 0, 255)) << "upper half: the top row, stored last";
    EXPECT_TRUE(IsColour(WindowPixel(70, 90), 255, 0, 0)) << "lower half: the bottom row, stored first";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "the texture guard switched texturing off again";
}

TEST_F(ControlDraw, FrontChildIsDrawnOverTheOthers) {
    auto back = std::make_shared<Filler>("Back", Color(255, 0, 0), 10, 10, 50, 50);
    auto front = std::make_shared<Filler>("Front", Color(0, 0, 255), 30, 30, 50, 50);
    root->AddChild(back);
    root->AddChild(front);
    // A child is added behind the ones already there, so without this call Front would be drawn
    // first and Back would cover it at (40, 40), where the two overlap.
    root->MoveToFront(front);
    root->DrawGui();
    EXPECT_TRUE(IsColour(WindowPixel(40, 40), 0, 0, 255));
    EXPECT_TRUE(IsColour(WindowPixel(15, 15), 255, 0, 0));
}

TEST_F(ControlDraw, OnDrawAfterChildrenWhenAskedCoversThem) {
    auto parent = std::make_shared<Filler>("Parent", Color(0, 255, 0), 10, 10, 100, 100);
    root->AddChild(parent);
    parent->AddChild(std::make_shared<Filler>("Child", Color(255, 0, 0), 10, 10, 20, 20));
    root->DrawGui();
    EXPECT_TRUE(IsColour(WindowPixel(25, 25), 255, 0, 0)) << "children over the parent's drawing";
    parent->drawBeforeChildren = false;
    root->DrawGui();
    EXPECT_TRUE(IsColour(WindowPixel(25, 25), 0, 255, 0)) << "the parent's drawing over its children";
}

TEST_F(ControlDraw, ClipKeepsChildrenInsideTheControl) {
    auto scroller = Make("Scroller", 20, 20, 50, 50, root);
    scroller->clip = true;
    // The content would reach from 30 to 229 in the window; the scroller ends at 69, so each black
    // pixel below is one the content would have painted without the clip.
    scroller->AddChild(std::make_shared<Filler>("Content", Color(255, 255, 0), 10, 10, 200, 200));
    root->DrawGui();
    EXPECT_TRUE(IsColour(WindowPixel(50, 50), 255, 255, 0));
    EXPECT_TRUE(IsColour(WindowPixel(69, 69), 255, 255, 0));
    EXPECT_TRUE(IsColour(WindowPixel(75, 50), 0, 0, 0)) << "right of the clipping control";
    EXPECT_TRUE(IsColour(WindowPixel(50, 75), 0, 0, 0)) << "below it";
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST)) << "the clip ended with the draw";
}

TEST_F(ControlDraw, HiddenAndEmptyControlsDrawNothing) {
    auto hidden = Make("Hidden", 10, 10, 50, 50, root);
    hidden->drawBackground = true;
    hidden->Hide();
    auto flat = Make("Flat", 10, 100, 50, 0, root);
    flat->drawBackground = true;
    // Without the rule for empty controls this child would paint columns 100 to 109 and rows 10 to
    // 19, and (105, 15) would be red.
    flat->AddChild(std::make_shared<Filler>("Inside", Color(255, 0, 0), 0, 0, 10, 10));
    root->DrawGui();
    EXPECT_TRUE(IsColour(WindowPixel(30, 30), 0, 0, 0));
    EXPECT_TRUE(IsColour(WindowPixel(105, 15), 0, 0, 0)) << "a zero-height control hides its children too";
}

// GUI units become pixels through the scale: at 50 % the GUI has half as
// many units across, so a unit covers two pixels; at 125 % four fifths.
TEST_F(ControlDraw, GuiScaleSetsThePixelsPerUnit) {
    struct ScaleCase {
        int percent;
        int lastLitPixel;  // of a background from 0 to 40 units
    };
    // 40 units are 40 * 100 / percent pixels: 40, 80 and 32, so the last lit column is 39, 79 and
    // 31. The cell width goes the other way: 256, 128 and 320 units.
    for (const ScaleCase& scale : {ScaleCase{100, 39}, ScaleCase{50, 79}, ScaleCase{125, 31}}) {
        UseGuiScale(scale.percent);
        EXPECT_EQ(GL::ScaledCellWidth, 256 * scale.percent / 100);
        // Wipes the last case's background; after 50 % its 80 lit columns would hide that 125 %
        // stops at 32.
        glClear(GL_COLOR_BUFFER_BIT);
        auto c = Make("C", 0, 0, 40, 40, root);
        c->drawBackground = true;
        root->DrawGui();
        EXPECT_TRUE(IsColour(WindowPixel(scale.lastLitPixel, 5), 255, 255, 255)) << scale.percent << " %";
        EXPECT_TRUE(IsColour(WindowPixel(scale.lastLitPixel + 1, 5), 0, 0, 0)) << scale.percent << " %";
    }
}

// A scene for a person to look at: a form with a border and a picture, a
// clipped panel whose content overflows, and a highlighted button.
TEST_F(ControlDraw, SceneIsSavedAsAPicture) {
    auto form = Make("Form", 20, 20, 200, 160, root);
    form->drawBackground = true;
    form->backgroundColor = ColorDarkGrey;
    form->drawBorder = true;
    form->AddChild(std::make_shared<Picture>(RedBelowBlue(), 20, 20, 60, 60));
    // In the window the panel covers columns 120 to 199 and rows 40 to 99: the form's 20 plus its
    // own 100 and 20. The overflow starts 30 further in, at (150, 70).
    auto panel = Make("Panel", 20, 100, 80, 60, form);
    panel->clip = true;
    panel->drawBorder = true;
    panel->AddChild(std::make_shared<Filler>("Overflow", ColorOrange, 30, 30, 100, 100));
    auto button = Make("Button", 110, 20, 80, 30, form);
    button->drawBackground = true;
    button->backgroundColor = ColorGreen;
    button->drawBorder = true;
    Control::SetMouseOver(button);
    root->DrawGui();

    const auto path = SaveWindowPng("ControlScene.png");
    EXPECT_TRUE(std::filesystem::exists(path));
    std::printf("scene saved to %s\n", path.c_str());
    EXPECT_TRUE(IsColour(WindowPixel(150, 70), 255, 128, 0)) << "the overflow inside the panel";
    // Column 205 is past the panel but still in the form, which ends at 219, so the form's own
    // dark grey shows.
    EXPECT_TRUE(IsColour(WindowPixel(205, 90), 24, 24, 24)) << "the overflow cut at the panel's edge";
}

namespace {

// A control whose reported width differs from its field, as layouts do.
class PreferredWidth : public Control {
public:
    PreferredWidth() : Control("Preferred", 0, 0, 100, 40) {}
    // The width field stays 100, so a clip taken from it would reach 70 pixels further than one
    // taken from this method.
    int GetWidth() override { return 30; }
};

}  // namespace

TEST_F(ControlDraw, StencilClipOfAControlTakesItsReportedSize) {
    // Nothing here goes through root->DrawGui, so the test sets the projection and an identity
    // model-view itself; the clip and the vertices then count in GUI units from the window's
    // corner.
    GL::SetProjection2D(GL::ScaledCellWidth, GL::ScaledCellHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const auto control = std::make_shared<PreferredWidth>();
    {
        // The clip lasts as long as this guard. Active() gives the flag the clip function sets,
        // and the guard ends an active clip at the closing brace, before the pixels are read.
        GL::StencilClipGuard clip;
        GL::StencilClipControl(clip.Active(), control);
        Filler("Everything", Color(255, 0, 255), 0, 0, 256, 256).OnDraw();
    }
    EXPECT_TRUE(IsColour(WindowPixel(29, 20), 255, 0, 255));
    EXPECT_TRUE(IsColour(WindowPixel(30, 20), 0, 0, 0)) << "GetWidth, not the width field, sizes the clip";
    EXPECT_TRUE(IsColour(WindowPixel(20, 40), 0, 0, 0)) << "GetHeight below";
}

TEST_F(ControlDraw, StencilClipCopyBeginsANewClipWhateverTheFlagSaid) {
    const auto control = std::make_shared<PreferredWidth>();
    const std::int32_t pushes = GL::MatrixPushCount;
    GL::StencilClipGuard clip;
    GL::StencilClipControl(clip.Active(), control);
    GL::StencilClipControl(clip.Active(), control);
    EXPECT_EQ(GL::MatrixPushCount, pushes + 1) << "an active clip is not begun twice";
    // Starts as true, the state in which StencilClipControl above did nothing, to show that the
    // copy begins a clip regardless.
    bool copyActive = true;
    GL::StencilClipControlCopy(copyActive, control);
    EXPECT_TRUE(copyActive);
    EXPECT_EQ(GL::MatrixPushCount, pushes + 2);
    GL::StencilClipGuard copyGuard;
    // A plain bool ends no clip. Handing it to a guard gets the second clip ended, and as locals
    // go in reverse order, it ends before the first, the order the matrix stack needs.
    copyGuard.Active() = copyActive;
}

namespace {

// The model-view matrix's translation along x and y.
DrawOffset MatrixTranslation() {
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    // GL stores matrices column by column, so the translation sits in elements 12 and 13. The
    // casts drop fractions, which whole-unit positions do not have.
    return DrawOffset{int(modelView[12]), int(modelView[13])};
}

// Records where it is drawn: the draw origin and the matrix's translation.
class OriginProbe : public Control {
public:
    OriginProbe(int top, int left) : Control("Probe", top, left, 10, 10) {}
    void OnDraw() override {
        origin = DrawOrigin();
        matrix = MatrixTranslation();
    }
    // -1 marks a probe that was never drawn; starting at 0 would let the checks that expect an
    // unmoved matrix pass without a draw.
    DrawOffset origin{-1, -1};
    DrawOffset matrix{-1, -1};
};

// Fills its rectangle with raw vertices from (0, 0) in its own frame, then
// moves the matrix far away, as drawing code written for the old frame may.
class OwnFrameFiller : public Control {
public:
    OwnFrameFiller(int top, int left, int width, int height) : Control("OwnFrame", top, left, width, height) {}
    void OnDraw() override {
        // Has to be a named object: it lasts to the end of OnDraw, so it covers the vertices,
        // which count from (0, 0), and takes the matrix back after the glTranslatef at the end.
        const OwnDrawingFrame frame;
        glColor4ub(255, 0, 255, 255);
        glBegin(GL_TRIANGLE_FAN);
        glVertex2i(0, 0);
        glVertex2i(0, GetHeight());
        glVertex2i(GetWidth(), GetHeight());
        glVertex2i(GetWidth(), 0);
        glEnd();
        glTranslatef(500.0f, 500.0f, 0.0f);
    }
};

}  // namespace

TEST_F(ControlDraw, PlainControlsAreDrawnAtTheRunningOriginWithoutMovingTheMatrix) {
    auto outer = Make("Outer", 10, 10, 200, 200, root);
    outer->drawBackground = true;
    outer->backgroundColor = Color(0, 0, 255);
    auto inner = Make("Inner", 20, 30, 100, 100, outer);
    const auto probe = std::make_shared<OriginProbe>(5, 7);
    inner->AddChild(probe);
    root->DrawGui();

    // The running origin at the probe is the sum of the lefts, 47, and of the tops, 35, its own
    // place included.
    EXPECT_EQ(probe->origin.x, 10 + 30 + 7);
    EXPECT_EQ(probe->origin.y, 10 + 20 + 5);
    EXPECT_EQ(probe->matrix.x, 0) << "no control on the way moved the matrix";
    EXPECT_EQ(probe->matrix.y, 0);
    EXPECT_TRUE(IsColour(WindowPixel(10, 10), 0, 0, 255)) << "the outer background at its place";
    EXPECT_EQ(DrawOrigin().x, 0) << "the origin is back once the tree is drawn";
    EXPECT_EQ(DrawOrigin().y, 0);
}

TEST_F(ControlDraw, DrawingInItsOwnFrameLandsAtItsPlaceAndLeavesMatrixAndOriginToItsSiblings) {
    auto parent = Make("Parent", 10, 10, 200, 200, root);
    parent->AddChild(std::make_shared<OwnFrameFiller>(20, 20, 30, 30));
    const auto sibling = std::make_shared<Filler>("Sibling", Color(0, 255, 0), 100, 100, 20, 20);
    const auto probe = std::make_shared<OriginProbe>(60, 60);
    parent->AddChild(sibling);
    parent->AddChild(probe);
    // Children are drawn back to front: the own-frame filler first.
    parent->MoveToFront(probe);
    // Leaves the order sibling, probe, filler from front to back. The filler, added first, would
    // otherwise be in front and drawn last, and a matrix it left behind could not reach the other
    // two.
    parent->MoveToFront(sibling);
    root->DrawGui();

    EXPECT_TRUE(IsColour(WindowPixel(30, 30), 255, 0, 255)) << "own frame at the parent's origin plus its place";
    EXPECT_TRUE(IsColour(WindowPixel(59, 59), 255, 0, 255));
    EXPECT_TRUE(IsColour(WindowPixel(60, 60), 0, 0, 0));
    EXPECT_TRUE(IsColour(WindowPixel(115, 115), 0, 255, 0)) << "a later sibling still at its own place";
    EXPECT_EQ(probe->matrix.x, 0) << "the frame's matrix was taken back";
    EXPECT_EQ(probe->origin.x, 70);
}
