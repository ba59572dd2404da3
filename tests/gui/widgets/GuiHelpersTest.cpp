// The small helpers: placeholders filled by FormatXY, the two-in-one
// position setter, and ScissorGuard's nesting as the GL state shows it.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>

#include "gui/controls/Control.h"
#include "gui/widgets/FormatXY.h"
#include "gui/widgets/ScissorGuard.h"
#include "support/GuiFixture.h"

namespace {

// Checks three small helpers by their results: the string FormatXY returns, the bounds a Control
// reports after SetPosition, and the scissor state that OpenGL holds after ScissorGuard calls.
// Scissor() takes a snapshot of that state, so the nesting tests compare with GL and not with the
// guard's own record. The fixture first turns the scissor test off and sets a 5 by 5 box, the
// baseline that has to be back once the guards have ended.
struct ScissorState {
    bool enabled;
    std::array<GLint, 4> box;
};

ScissorState Scissor() {
    ScissorState s{};
    s.enabled = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, s.box.data());
    return s;
}

using Box = std::array<GLint, 4>;

}  // namespace

TEST(FormatXY, FillsEveryPlaceholderWithTheDecimalValues) {
    EXPECT_EQ(std::string(FormatXY({640, 480}, String("Window (Device): %x x %y \n"))),
              "Window (Device): 640 x 480 \n");
    // Each placeholder occurs twice, so replacing just the first match would leave "%x,%y" at the
    // end; -3 shows that the sign is kept.
    EXPECT_EQ(std::string(FormatXY({-3, 7}, String("%x,%y;%x,%y"))), "-3,7;-3,7");
}

TEST(FormatXY, APatternWithoutPlaceholdersComesBackUnchanged) {
    EXPECT_EQ(std::string(FormatXY({640, 480}, String("no size here %z"))), "no size here %z");
}

TEST(ControlPosition, SetPositionSetsTopThenLeftAndKeepsTheSize) {
    const auto control = std::make_shared<Control>("C", 1, 2, 30, 40);
    control->SetPosition(11, 22);
    EXPECT_EQ(control->GetTop(), 11);
    EXPECT_EQ(control->GetLeft(), 22);
    EXPECT_EQ(control->GetWidth(), 30);
    EXPECT_EQ(control->GetHeight(), 40);
}

class ScissorNesting : public testsupport::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        glDisable(GL_SCISSOR_TEST);
        glScissor(0, 0, 5, 5);
    }
    void TearDown() override {
        // Read before the base class tears down, so an error raised by the test body is reported
        // here. One attribute pop too many, for example, leaves GL_STACK_UNDERFLOW.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        GuiFixture::TearDown();
    }
};

TEST_F(ScissorNesting, AnEmptyGuardClipsNothing) {
    {
        ScissorGuard guard;
        EXPECT_FALSE(guard.IsActive());
        EXPECT_FALSE(Scissor().enabled);
    }
    EXPECT_FALSE(Scissor().enabled);
}

TEST_F(ScissorNesting, AnInnerGuardReplacesTheOuterRectangleUntilItEnds) {
    {
        ScissorGuard outer;
        outer.Set(10, 20, 100, 50);
        EXPECT_TRUE(Scissor().enabled);
        EXPECT_EQ(Scissor().box, (Box{10, 20, 100, 50}));
        {
            // Outside the outer rectangle: replaced, not intersected.
            ScissorGuard inner;
            inner.Set(200, 300, 7, 9);
            EXPECT_EQ(Scissor().box, (Box{200, 300, 7, 9}));
        }
        EXPECT_TRUE(Scissor().enabled);
        EXPECT_EQ(Scissor().box, (Box{10, 20, 100, 50}));
    }
    EXPECT_FALSE(Scissor().enabled);
    EXPECT_EQ(Scissor().box, (Box{0, 0, 5, 5}));
}

TEST_F(ScissorNesting, EndOnAnInactiveGuardAndASecondSetChangeNothing) {
    ScissorGuard idle;
    idle.End();
    EXPECT_FALSE(Scissor().enabled);

    ScissorGuard guard;
    guard.Set(1, 2, 3, 4);
    // The guard is already active, so this call is ignored and the box stays at 1, 2, 3, 4.
    guard.Set(50, 60, 70, 80);
    EXPECT_EQ(Scissor().box, (Box{1, 2, 3, 4}));
    guard.End();
    guard.End();
    EXPECT_FALSE(Scissor().enabled);
    EXPECT_EQ(Scissor().box, (Box{0, 0, 5, 5}));
    // Attribute stack balanced: one pop for one push.
    GLint depth = -1;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 0);
}

TEST_F(ScissorNesting, AGuardMadeFromAControlClipsToItsWindowRectangle) {
    const auto control = std::make_shared<Control>("Clipped", 30, 40, 120, 60);
    root->AddChild(control);
    {
        ScissorGuard guard(control);
        const ScissorState s = Scissor();
        EXPECT_TRUE(s.enabled);
        // GL counts the scissor box from the lower left in window pixels, while the control counts
        // down from the top in GUI units, so y is flipped and all four values are scaled. With
        // both factors at 1 the box would be x 40, y ScaledCellHeight - 90, 120 wide and 60 high.
        const float sx = GL::GetCellScaleX(), sy = GL::GetCellScaleY();
        // The bottom edge (30 + 60 down) counted up from the GUI screen's bottom.
        EXPECT_EQ(s.box, (Box{int(40 * sx), int(float(GL::ScaledCellHeight - 90) * sy), int(120 * sx), int(60 * sy)}));
    }
    root->RemoveChild(control);
}
