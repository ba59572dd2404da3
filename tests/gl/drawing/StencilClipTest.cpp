// The stencil clip: drawing after it reaches only the clip rectangle, placed
// by the current transform; a second begin changes nothing; the guard ends it.
// Clips nest: an inner clip draws only where both rectangles meet, and its
// end leaves the outer clip whole. Saves a PNG of the nested clips.
#include <gtest/gtest.h>

#include <array>

#include "gl/drawing/DrawingTestSupport.h"
#include "gl/drawing/StencilClip.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "support/PngWriter.h"

using drawingtest::Integer;
using drawingtest::Pixel;
using drawingtest::Rgb;

namespace {

// The window as the GUI sees it: pixels, y down from the top-left corner.
class StencilClip : public ::testing::Test {
protected:
    void SetUp() override {
        drawingtest::UseUnitSquare();
        GL::SetProjection2D(drawingtest::WindowWidth(), drawingtest::WindowHeight());
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // glClear obeys the stencil write mask, and a running clip holds that mask at 0. Opening
        // the mask first lets the clear remove marks that an earlier test left in the buffer.
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    }

    // A quad far larger than the viewport, in whatever transform is current.
    static void FillEverything(Rgb colour) {
        // The quad spans -5000 to 5000 on both axes, so the small translations used in these tests
        // cannot pull an edge into view. Where its colour is absent afterwards, the clip kept it
        // out.
        glColor3ub(colour[0], colour[1], colour[2]);
        glBegin(GL_QUADS);
        glVertex2i(-5000, -5000);
        glVertex2i(5000, -5000);
        glVertex2i(5000, 5000);
        glVertex2i(-5000, 5000);
        glEnd();
    }

    // A pixel given y down, as the GUI counts.
    static Rgb At(int x, int y) { return Pixel(x, drawingtest::WindowHeight() - 1 - y); }
};

// Every piece of state the clip touches, read through glGet.
struct ClipState {
    // The integers stand in the order of the names array in Read. Of the masks, the first four are
    // the colour channels and the fifth is the depth mask.
    std::array<GLint, 12> values{};
    std::array<GLboolean, 5> masks{};
    GLint stencilAtCorner = 0;

    static ClipState Read() {
        ClipState s;
        const GLenum names[] = {GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK, GL_STENCIL_FAIL,
                                GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS, GL_STENCIL_WRITEMASK,
                                GL_ATTRIB_STACK_DEPTH, GL_STENCIL_CLEAR_VALUE, GL_DEPTH_FUNC,
                                GL_MODELVIEW_STACK_DEPTH, GL_STENCIL_TEST};
        // The loop is bounded by values, not by names, so both must keep the same length, now 12.
        // A state added to one has to be added to the other.
        for (std::size_t i = 0; i < s.values.size(); ++i) s.values[i] = Integer(names[i]);
        // This query writes four booleans at once, filling masks[0] to masks[3]; the depth mask
        // therefore goes to index 4.
        glGetBooleanv(GL_COLOR_WRITEMASK, s.masks.data());
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.masks[4]);
        // glReadPixels counts from the bottom-left, so this is the lowest left pixel of the
        // window, not the GUI origin at the top.
        glReadPixels(0, 0, 1, 1, GL_STENCIL_INDEX, GL_INT, &s.stencilAtCorner);
        return s;
    }
    // The defaulted comparison goes member by member, so a field added to the struct takes part in
    // the state checks without further work.
    bool operator==(const ClipState&) const = default;
};

constexpr Rgb Red{255, 0, 0};
constexpr Rgb Green{0, 255, 0};
constexpr Rgb Blue{0, 0, 255};
constexpr Rgb Black{0, 0, 0};

}  // namespace

TEST_F(StencilClip, WindowHasEightStencilBits) {
    GLint bits = 0;
    // GL_STENCIL is the attachment name for the default framebuffer; a framebuffer object would
    // need GL_STENCIL_ATTACHMENT. The query thus relies on the window's own framebuffer being
    // bound.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &bits);
    EXPECT_EQ(bits, 8);
}

TEST_F(StencilClip, DrawingReachesOnlyTheRectangleAtTheTranslatedOrigin) {
    GL::StencilClipGuard clip;
    glTranslatef(40, 30, 0);
    GL::BeginStencilClip(clip.Active(), 100, 50);
    EXPECT_TRUE(clip.Active());
    // The rectangle was marked in window pixels when the clip began, so resetting the transform
    // afterwards does not move it.
    glLoadIdentity();
    FillEverything(Red);

    // A width of 100 from column 40 covers 40 to 139, and a height of 50 from row 30 covers 30 to
    // 79. The samples sit on the last pixel inside and the first one outside each edge.
    EXPECT_EQ(At(40, 30), Red) << "upper left corner";
    EXPECT_EQ(At(139, 79), Red) << "lower right corner";
    EXPECT_EQ(At(90, 55), Red);
    EXPECT_EQ(At(39, 55), Black) << "left of the rectangle";
    EXPECT_EQ(At(140, 55), Black) << "right of it";
    EXPECT_EQ(At(90, 29), Black) << "above it";
    EXPECT_EQ(At(90, 80), Black) << "below it";
    EXPECT_EQ(At(0, 0), Black);
}

TEST_F(StencilClip, GuardEndsTheClipAndRestoresTheState) {
    const ClipState before = ClipState::Read();
    // A running clip keeps one matrix push open, so the count is one higher inside the block and
    // must be back at this value once the guard is gone.
    const std::int32_t pushCount = GL::MatrixPushCount;
    {
        GL::StencilClipGuard clip;
        GL::BeginStencilClip(clip.Active(), 20, 20);
        EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_EQ(GL::MatrixPushCount, pushCount + 1);
    }
    EXPECT_EQ(GL::MatrixPushCount, pushCount);
    ClipState after = ClipState::Read();
    after.stencilAtCorner = before.stencilAtCorner;  // the marks stay in the buffer
    EXPECT_EQ(after, before);
    FillEverything(Red);
    EXPECT_EQ(At(200, 200), Red) << "drawing after the clip reaches the whole window";
}

TEST_F(StencilClip, BeginWhileActiveChangesNoState) {
    GL::StencilClipGuard clip;
    GL::BeginStencilClip(clip.Active(), 10, 10);
    // The shift puts the second rectangle at 100 to 149, well clear of the first at 0 to 9. Pixel
    // (120, 120) would turn red if the second begin had marked anything.
    glTranslatef(100, 100, 0);
    const ClipState before = ClipState::Read();

    // A flag that is already true tells the begin that a clip is running. It is a separate
    // variable, so the guard's own flag stays out of this call.
    bool active = true;
    GL::BeginStencilClip(active, 50, 50);
    EXPECT_TRUE(active);
    EXPECT_EQ(ClipState::Read(), before);

    glLoadIdentity();
    FillEverything(Red);
    EXPECT_EQ(At(5, 5), Red) << "the first clip still holds";
    EXPECT_EQ(At(120, 120), Black) << "the second begin marked nothing";
}

TEST_F(StencilClip, ClippedDrawingWritesColourAndDepthButNotStencil) {
    GL::StencilClipGuard clip;
    GL::BeginStencilClip(clip.Active(), 10, 10);
    GLboolean colour[4];
    GLboolean depth = GL_FALSE;
    glGetBooleanv(GL_COLOR_WRITEMASK, colour);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
    EXPECT_TRUE(colour[0] && colour[1] && colour[2] && colour[3]);
    EXPECT_TRUE(depth);
    // With a write mask of 0, drawing cannot alter the marks that define the clip, and GL_EQUAL
    // lets through only pixels whose stored value matches the reference.
    EXPECT_EQ(Integer(GL_STENCIL_WRITEMASK), 0);
    EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_EQUAL);
}

TEST_F(StencilClip, AfterAnInnerClipEndsTheOuterClipIsWholeAgain) {
    // The samples below go out to (250, 250). In a smaller window they would lie outside the
    // framebuffer, where glReadPixels gives undefined values, so the test stops here instead.
    ASSERT_GT(drawingtest::WindowWidth(), 250);
    ASSERT_GT(drawingtest::WindowHeight(), 250);
    GL::StencilClipGuard outer;
    GL::BeginStencilClip(outer.Active(), 200, 200);
    {
        // Locals are destroyed in reverse order, so the inner clip ends before this matrix guard
        // does. Declaring them the other way round would undo the two out of step.
        GL::MatrixGuard child;
        glTranslatef(20, 20, 0);
        GL::StencilClipGuard inner;
        GL::BeginStencilClip(inner.Active(), 30, 30);
        glLoadIdentity();
        FillEverything(Green);
    }
    // A sibling drawn after the clipping child, still inside the outer clip.
    FillEverything(Red);
    const int width = drawingtest::WindowWidth(), height = drawingtest::WindowHeight();
    testsupport::SaveReadBackPng(testsupport::PicturePath("stencil-clip-nested.png"), width, height,
                                 testsupport::ReadPixelsRGBA(0, 0, width, height));

    // The outer clip covers 0 to 199 on both axes and the inner one covered only 20 to 49. Red at
    // 150 and 199 therefore needs the outer clip back in full, while 200 is the first column or
    // row outside it.
    EXPECT_EQ(At(150, 150), Red) << "inside the outer clip, outside the inner one";
    EXPECT_EQ(At(5, 5), Red);
    EXPECT_EQ(At(199, 199), Red) << "the outer clip's far corner";
    EXPECT_EQ(At(250, 250), Black) << "outside the outer clip";
    EXPECT_EQ(At(200, 100), Black);
    EXPECT_EQ(At(100, 200), Black);
}

TEST_F(StencilClip, AnInnerClipDrawsOnlyWhereBothRectanglesMeet) {
    GL::StencilClipGuard outer;
    GL::BeginStencilClip(outer.Active(), 100, 100);
    // The outer rectangle covers 0 to 99 and the inner one 60 to 139, so they share 60 to 99.
    // Pixel (100, 70) is inside the inner rectangle but one column past the outer.
    glTranslatef(60, 60, 0);  // the inner rectangle reaches past the outer one
    GL::StencilClipGuard inner;
    GL::BeginStencilClip(inner.Active(), 80, 80);
    glLoadIdentity();
    FillEverything(Blue);

    EXPECT_EQ(At(60, 60), Blue) << "the intersection's corner";
    EXPECT_EQ(At(99, 99), Blue) << "its far corner";
    EXPECT_EQ(At(120, 120), Black) << "inside the inner rectangle only";
    EXPECT_EQ(At(30, 30), Black) << "inside the outer rectangle only";
    EXPECT_EQ(At(100, 70), Black);
    EXPECT_EQ(At(70, 100), Black);

    // Three deep, ended in turn: each end restores the clip around it.
    {
        // The transform was reset just before, so the third rectangle covers 70 to 79, wholly
        // inside the shared area of the first two.
        glTranslatef(70, 70, 0);
        GL::StencilClipGuard third;
        GL::BeginStencilClip(third.Active(), 10, 10);
        glLoadIdentity();
        FillEverything(Green);
        EXPECT_EQ(At(75, 75), Green);
        EXPECT_EQ(At(85, 85), Blue) << "outside the third, kept from before";
        // glClear ignores the stencil test and blanks the whole window, so the colours checked
        // after this block can only come from the fills that follow it.
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glLoadIdentity();
    FillEverything(Red);
    EXPECT_EQ(At(75, 75), Red) << "the second clip again";
    EXPECT_EQ(At(90, 90), Red);
    EXPECT_EQ(At(30, 30), Black);
    // Ended by hand so that the outer clip can be tested alone while both guards are still in
    // scope. Pixel (30, 30) is in the outer rectangle but not the inner, so it turns from black to
    // green.
    inner.End();
    FillEverything(Green);
    EXPECT_EQ(At(30, 30), Green) << "the outer clip again";
    EXPECT_EQ(At(120, 120), Black);
}
