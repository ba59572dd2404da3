// The GUI drawn by the root into its multisampled framebuffer and
// composited over the window, read back: controls keep their colour over
// the clear colour, transparent pixels show it, the framebuffer follows a
// resize, render tasks cannot pull the GUI out of its framebuffer, both
// cells of passive stereo keep their GUI, the open menu lies over the tree
// and the tooltip shows after its delay. Pictures are saved.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/time/Clock.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/WindowState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/framebuffer/Framebuffer.h"
#include "gui/root/GuiFramebufferFixture.h"
#include "gui/support/RecordingDocument.h"
#include "support/GuiFixture.h"
#include "support/LogCapture.h"

using guitest::GuiFramebuffer;
using guitest::IsColour;
using guitest::kClear;
using testsupport::Rgba;

// Each test puts plain coloured boxes into the document, draws, and compares single window pixels
// with the colours expected there. DrawFrame clears the window, updates and draws the document
// into the GUI framebuffer, composites that and waits for the GL, so pixels can be read straight
// after it. Tests that need two eyes, a forced frame or a bare task queue set up the window
// themselves. The tooltip tests add a hand-driven clock and simulated mouse moves, because both
// time and pointer position decide what is shown.
TEST_F(GuiFramebuffer, ControlBackgroundSurvivesTheCompositeOverTheClearColour) {
    // The numbers are top, left, width and height, so the box covers pixels 30..129 x 40..99 at
    // this scale.
    AddBox("Panel", Color(51, 51, 51), 40, 30, 100, 60);
    // Capturing starts before the first frame because SetUp released the framebuffer, and the
    // message is logged when that frame makes a new one.
    testsupport::LogCapture log;
    DrawFrame();
    SaveWindowPng("gui-framebuffer-panel.png");

    EXPECT_TRUE(IsColour(WindowPixel(80, 70), 51, 51, 51));
    EXPECT_TRUE(IsColour(WindowPixel(31, 41), 51, 51, 51)) << "the corner, where four samples agree";
    EXPECT_TRUE(IsColour(WindowPixel(20, 70), kClear[0], kClear[1], kClear[2])) << "transparent: the scene";
    EXPECT_TRUE(IsColour(WindowPixel(200, 200), kClear[0], kClear[1], kClear[2]));
    EXPECT_TRUE(log.HasMessage("Framebuffer Complete: Samples (0, 4)"))
        << "four samples; multisampling is switched on after the check";

    const auto framebuffer = HeadControl::GetGuiFramebuffer();
    ASSERT_TRUE(framebuffer);
    EXPECT_EQ(framebuffer->samples, 4);
    EXPECT_EQ(framebuffer->colorTextures.size(), 1u);
    EXPECT_EQ(framebuffer->depthTextures.size(), 1u);
}

TEST_F(GuiFramebuffer, TranslucentGuiBlendsOverTheScene) {
    // About half of 255: white over the scene's 0 red gives about 128, and over its 200 blue about
    // 227. The tolerance of 2 absorbs rounding.
    GuiOpacity = 128;
    AddBox("Panel", Color(255, 255, 255), 40, 30, 100, 60);
    DrawFrame();
    const Rgba blended = WindowPixel(80, 70);
    EXPECT_NEAR(blended.r, 128, 2);
    EXPECT_NEAR(blended.b, 200 + (255 - 200) / 2, 2);
}

TEST_F(GuiFramebuffer, SameFramebufferServesEveryFrameAtOneSize) {
    DrawFrame();
    const auto first = HeadControl::GetGuiFramebuffer();
    // Started after the first frame, so that only what the second one logs is counted.
    testsupport::LogCapture log;
    DrawFrame();
    EXPECT_EQ(HeadControl::GetGuiFramebuffer(), first);
    EXPECT_TRUE(log.Lines().empty()) << "no second framebuffer was made";
}

TEST_F(GuiFramebuffer, AfterAResizeGuiUnitsLandOnTheSamePixels) {
    AddBox("Panel", Color(51, 51, 51), 40, 30, 100, 60);
    DrawFrame();
    ASSERT_TRUE(IsColour(WindowPixel(129, 99), 51, 51, 51));

    // The configuration form shrinks the window; the GUI keeps its scale.
    GL::ResizeWindow(192, 160);
    // The document takes the new window size here, since the test resizes the window directly.
    doc->SetBounds(0, 0, GL::WindowWidth, GL::WindowHeight);
    DrawFrame();
    SaveWindowPng("gui-framebuffer-resized.png");
    ASSERT_EQ(HeadControl::GetGuiFramebuffer()->width, 192);
    EXPECT_EQ(HeadControl::GetGuiFramebuffer()->height, 160);
    EXPECT_TRUE(IsColour(WindowPixel(31, 41), 51, 51, 51));
    // The box's last pixel in both directions; with the two checks below it shows that the box was
    // neither stretched nor moved by the smaller window.
    EXPECT_TRUE(IsColour(WindowPixel(129, 99), 51, 51, 51));
    EXPECT_TRUE(IsColour(WindowPixel(131, 99), kClear[0], kClear[1], kClear[2]));
    EXPECT_TRUE(IsColour(WindowPixel(129, 101), kClear[0], kClear[1], kClear[2]));
}

TEST_F(GuiFramebuffer, ScaledGuiFillsTheSamePartOfTheWindow) {
    UseGuiScale(200);
    // The document from SetUp was made at the earlier scale, so a new one replaces it once the
    // scale is set.
    doc = std::make_shared<guitest::RecordingDocument>();
    SetLockedDocument(doc);
    AddBox("Panel", Color(51, 51, 51), 80, 60, 200, 120);  // 30..130 x 40..100 pixels
    DrawFrame();
    // Two GUI units make one pixel here, so (61, 81) becomes 30.5 and 40.5 and truncates to (30,
    // 40), the box's first pixel.
    EXPECT_TRUE(IsColour(GuiPixel(61, 81), 51, 51, 51));
    EXPECT_TRUE(IsColour(WindowPixel(129, 99), 51, 51, 51));
    EXPECT_TRUE(IsColour(WindowPixel(132, 99), kClear[0], kClear[1], kClear[2]));
}

TEST_F(GuiFramebuffer, RenderTasksCannotPullTheGuiOutOfItsFramebuffer) {
    AddBox("Panel", Color(51, 51, 51), 40, 30, 100, 60);
    RenderTaskQueue::Post(
        [] {
            // A task that renders elsewhere and leaves its own state behind.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // A tiny viewport and projection: if either outlasted the task, the box would not land
            // on the pixels checked below.
            GL::SetViewport(0, 0, 17, 23);
            GL::SetProjection2D(5, 5);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glTranslatef(60, 60, 0);
        },
        "GuiFramebufferTest.Elsewhere");
    DrawFrame();
    // An empty queue shows that the task did run during the frame; without that the colours would
    // prove nothing.
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
    EXPECT_TRUE(IsColour(WindowPixel(31, 41), 51, 51, 51));
    EXPECT_TRUE(IsColour(WindowPixel(129, 99), 51, 51, 51));
    // Had the task's shift by 60 stayed, the box would cover 90..189 x 100..159 and include this
    // pixel.
    EXPECT_TRUE(IsColour(WindowPixel(140, 110), kClear[0], kClear[1], kClear[2]));
}

TEST_F(GuiFramebuffer, PassiveStereoKeepsTheGuiOfBothCells) {
    // Set before the scale and the document, so that both are made for cells half the window wide.
    // TearDown sets it back to 1.
    GL::GridColumns = 2;
    UseGuiScale(100);
    doc = std::make_shared<guitest::RecordingDocument>();
    SetLockedDocument(doc);
    AddBox("Panel", Color(51, 51, 51), 20, 10, 40, 30);

    // The window is cleared once for both eyes; DrawFrame would clear it for each and wipe out the
    // first eye's picture.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glClearColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int eye = 0; eye < 2; ++eye) {
        // The cell is chosen before drawing because the GUI is drawn and composited for the
        // current cell.
        GL::SelectViewportCell(GL::PackCell(eye, 0));
        DrawGuiOverCell();
    }
    glFinish();
    SaveWindowPng("gui-framebuffer-stereo.png");
    EXPECT_TRUE(IsColour(WindowPixel(30, 30), 51, 51, 51)) << "the first eye's GUI survives the second's";
    // The second cell starts at pixel 128, so the box at 10..49 shows again at 138..177.
    EXPECT_TRUE(IsColour(WindowPixel(128 + 30, 30), 51, 51, 51));
    EXPECT_TRUE(IsColour(WindowPixel(100, 30), kClear[0], kClear[1], kClear[2]));
    EXPECT_TRUE(IsColour(WindowPixel(128 + 100, 30), kClear[0], kClear[1], kClear[2]));
}

TEST_F(GuiFramebuffer, OpenMenuIsDrawnOverEveryForm) {
    auto form = AddBox("Form", Color(0, 160, 0), 20, 20, 120, 120);
    auto menu = std::make_shared<Control>("Menu", 60, 60, 40, 40);
    menu->drawBackground = true;
    menu->backgroundColor = Color(220, 0, 0);
    // The menu is never added to the document and reaches the frame only through this source. The
    // lambda's copy keeps the menu alive until TearDown clears the source.
    HeadControl::SetOpenMenuSource([menu] { return menu; });
    // Even the frontmost form has to stay below the menu.
    form->BringToFront();
    DrawFrame();
    // This pixel lies in both the form (20..139) and the menu (60..99); the next one lies in the
    // form alone.
    EXPECT_TRUE(IsColour(WindowPixel(80, 80), 220, 0, 0));
    EXPECT_TRUE(IsColour(WindowPixel(30, 30), 0, 160, 0));
}

TEST_F(GuiFramebuffer, RenderFrameNowMovesTheMouseToTheCentreAndDraws) {
    AddBox("Panel", Color(51, 51, 51), 40, 30, 100, 60);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    // No DrawFrame prepares this draw, so the test sets the cell, viewport, projection and matrix
    // itself.
    GL::SelectViewportCell(GL::PackCell(0, 0));
    GL::ApplyCellViewport();
    GL::SetProjection2D(GL::ScaledCellWidth, GL::ScaledCellHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Only the colour is set here; RenderFrameNow does the clearing.
    glClearColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1);
    doc->RenderFrameNow();
    glFinish();
    // Exactly one mouse event may arrive, a move, and the position checks below read that same
    // event.
    ASSERT_EQ(doc->handlers, (std::vector<std::string>{"Move"}));
    EXPECT_EQ(doc->lastEvent.x, GL::ScaledCellWidth / 2);
    EXPECT_EQ(doc->lastEvent.y, GL::ScaledCellHeight / 2);
    EXPECT_TRUE(IsColour(WindowPixel(80, 70), 51, 51, 51));
    EXPECT_TRUE(IsColour(WindowPixel(200, 200), kClear[0], kClear[1], kClear[2]));
}

TEST_F(GuiFramebuffer, RenderFrameNowFromARenderTaskLeavesTheFrameToTheRunningDraw) {
    AddBox("Panel", Color(51, 51, 51), 40, 30, 100, 60);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    // Gives the window a known colour, so that a box drawn by mistake would show at the pixel read
    // at the end.
    glClearColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    int ran = 0;
    RenderTaskQueue::Post(
        [&] {
            ++ran;
            doc->RenderFrameNow();
        },
        "Test::ForcedFrame");
    // Runs the queue without a document frame around it, so any drawing could come only from the
    // nested call. The task's references stay valid because it runs before the test returns.
    RenderTaskQueue::RunAll();
    glFinish();
    // Proves that the task ran; otherwise an empty handler list would say nothing.
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(doc->handlers.empty()) << "no mouse move, no draw";
    EXPECT_TRUE(IsColour(WindowPixel(80, 70), kClear[0], kClear[1], kClear[2])) << "nothing drawn or cleared";
}

// The tooltip's box: black from two units left of (mouse + 20) and from
// (mouse + 20) down, the text over it in the root's foreground colour.
class Tooltip : public GuiFramebuffer {
protected:
    // Leaves the mouse resting on the button at time 10000 with no button held, so each test
    // starts with the delay just begun.
    void SetUp() override {
        GuiFramebuffer::SetUp();
        // A fatal failure in SetUp keeps the test body from running; the line height below needs
        // the font.
        ASSERT_TRUE(LoadFonts());
        lineHeight = DefaultFont->GetLineHeight();
        button = AddBox("Button", Color(51, 51, 51), 30, 30, 60, 30);
        button->SetTooltip("Tip\nSecond line");
        // Set before the hover, so that the delay counts from a known time.
        clock.Set(10000);
        Hover(40, 40, false, false, false);
    }

    // Sends only a move that carries the held buttons as flags, so a test can change them without
    // a press or release event.
    void Hover(double x, double y, bool leftHeld, bool rightHeld, bool middleHeld) {
        MouseEventArgs e(x, y, 0);
        e.type = MouseEventType::Move;
        e.leftButton = leftHeld;
        e.rightButton = rightHeld;
        e.middleButton = middleHeld;
        doc->OnMouseEvent(e);
    }

    // Draws a whole frame before it looks. With the mouse at (40, 40) the box starts at x = 40 +
    // 20 - 2 = 58 and y = 60, just under the button's last row at 59, so black at (58, 61) can
    // only be the tooltip.
    bool BoxShown() {
        DrawFrame();
        return IsColour(WindowPixel(58, 61), 0, 0, 0);
    }

    ManualClock clock;
    std::shared_ptr<Control> button;
    int lineHeight = 0;
};

TEST_F(Tooltip, ShowsAtTheOffsetOnlyAfterTheDelay) {
    EXPECT_FALSE(BoxShown()) << "at once";
    clock.Advance(1000);
    EXPECT_FALSE(BoxShown()) << "after exactly the delay";
    // At 11000 the tooltip is still hidden and at 11001 it shows: the delay must be exceeded, not
    // just reached.
    clock.Advance(1);
    ASSERT_TRUE(BoxShown());
    SaveWindowPng("gui-tooltip.png");
    EXPECT_TRUE(IsColour(WindowPixel(57, 61), kClear[0], kClear[1], kClear[2])) << "left of the box";
    EXPECT_TRUE(IsColour(WindowPixel(58, 59), 51, 51, 51)) << "above the box: the button";
    // The last row of two text lines: with a line height of 12 this is row 83, and row 85 below is
    // already outside.
    EXPECT_TRUE(IsColour(WindowPixel(58, 60 + 2 * lineHeight - 1), 0, 0, 0));
    EXPECT_TRUE(IsColour(WindowPixel(58, 60 + 2 * lineHeight + 1), kClear[0], kClear[1], kClear[2]))
        << "two lines high";
}

TEST_F(Tooltip, FollowsTheMouseAndRestartsTheDelayOnAnotherControl) {
    clock.Advance(1001);
    // A move within the same control shifts the box without restarting the delay, so the next
    // frame shows it with no further time passing.
    Hover(41.6, 40, false, false, false);
    DrawFrame();
    // The box now starts at 41 + 18 = 59, so column 58 is the scene again.
    EXPECT_TRUE(IsColour(WindowPixel(59, 61), 0, 0, 0)) << "41.6 truncates to 41";
    EXPECT_TRUE(IsColour(WindowPixel(58, 61), kClear[0], kClear[1], kClear[2]));

    auto other = AddBox("Other", Color(80, 80, 80), 120, 120, 60, 30);
    other->SetTooltip("Other tip");
    Hover(130, 130, false, false, false);
    DrawFrame();
    // The box would start at (148, 150), so this pixel lies inside it but below the control, whose
    // last row is 149.
    EXPECT_FALSE(IsColour(WindowPixel(149, 151), 0, 0, 0)) << "a new control waits again";
    clock.Advance(1001);
    DrawFrame();
    EXPECT_TRUE(IsColour(WindowPixel(149, 151), 0, 0, 0));
}

TEST_F(Tooltip, HiddenWhileLeftOrRightIsHeldButNotForTheMiddle) {
    // The delay is over before the first check and the mouse stays in place, so only the held
    // button can decide the result.
    clock.Advance(1001);
    Hover(40, 40, true, false, false);
    EXPECT_FALSE(BoxShown()) << "left held";
    Hover(40, 40, false, true, false);
    EXPECT_FALSE(BoxShown()) << "right held";
    Hover(40, 40, false, false, true);
    // The clock has not moved since, so the earlier held buttons did not restart the delay either.
    EXPECT_TRUE(BoxShown()) << "middle held";
}

namespace {

// Changes the two answers that hold a tooltip back, the one for a pressed button and the one for
// the delay, and is otherwise a plain control.
class PressedTip : public Control {
public:
    using Control::Control;
    bool ShowsTooltipWhilePressed() override { return true; }
    int GetTooltipDelay() override { return 0; }
};

}  // namespace

TEST_F(Tooltip, ControlMayShowItsTooltipWhilePressedAndAtOnce) {
    // The new control takes the same place, so the old button is removed to leave one control
    // under the mouse.
    doc->RemoveChild(button);
    auto pressed = std::make_shared<PressedTip>("Pressed", 30, 30, 60, 30);
    pressed->SetTooltip("Held");
    doc->AddChild(pressed);
    // The left button is held and the clock stands still, so the tooltip shows only if both
    // overrides are respected.
    Hover(40, 40, true, false, false);
    EXPECT_TRUE(BoxShown());
}
