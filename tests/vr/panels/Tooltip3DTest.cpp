// The tooltip: hidden without a highlight text, sized around the text and
// placed in front of the headset whatever its pose; rays pass through it.
#include <gtest/gtest.h>

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "gui/fonts/Font.h"
#include "gui/fonts/FontLibrary.h"
#include "volume/elements/Element.h"
#include "vr/controls/ControlTestSupport.h"
#include "vr/panels/Menu3D.h"
#include "vr/panels/PanelTarget.h"
#include "vr/panels/Tooltip3D.h"
#include "vr/sim/StandInControl.h"

using namespace controltest;
using namespace paneltest;

namespace {

// The highlight is reached through static calls on Element, so it belongs to no single test and
// would outlive one. It is therefore cleared both before and after each test; a name left
// highlighted would make the "no highlight" check fail.
class TooltipTest : public SimulatedHands {
protected:
    void SetUp() override {
        SimulatedHands::SetUp();
        testsupport::TestWindow();
        Element::ClearHighlights(false);
    }
    void TearDown() override {
        Element::ClearHighlights(false);
        SimulatedHands::TearDown();
    }
    // Clears first, so that the new element is the sole highlight. The tests call this after the
    // tooltip is made and tell the tooltip nothing: it has to find the text through Element by
    // itself.
    static void HighlightNamed(const char* name) {
        Element::ClearHighlights(false);
        Element::Highlight(Element::CreateCustom(name), true, false);
    }
};

vr::HmdMatrix34_t ToPose(const glm::mat4& m) {
    vr::HmdMatrix34_t pose{};
    // OpenVR indexes its matrix by row and then column, glm by column and then row, hence the
    // swap. The translation's x, m[3][0], lands in pose.m[0][3]. glm's bottom row has no place in
    // the 3x4 pose and is dropped.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) pose.m[row][column] = m[column][row];
    return pose;
}

}  // namespace

TEST_F(TooltipTest, HiddenForAnEmptyOrErrorHighlightTextAndShownForANameWithNoRayHits) {
    auto tooltip = Control3D::Make<Tooltip3D>(nullptr, glm::mat4(1.0f));
    EXPECT_TRUE(tooltip->IsHidden()) << "no highlight";
    HighlightNamed("ERROR");
    EXPECT_TRUE(tooltip->IsHidden()) << "\"ERROR\"";
    HighlightNamed("Tooltip Liver");
    EXPECT_FALSE(tooltip->IsHidden());
    // Nothing has been drawn yet, so the size is given by hand. The ray starts at z = 1 and runs
    // along -z through the middle of this 1 x 1 panel, so an empty result can't be put down to a
    // miss.
    tooltip->Size = glm::vec2(1.0f, 1.0f);
    EXPECT_TRUE(tooltip->Pick(kRightHand, glm::mat4(1.0f), glm::vec4(0, 0, 1, 1), glm::vec4(0, 0, -1, 0)).empty());
    EXPECT_EQ(tooltip->GetFillColor(), glm::vec4(0.0f)) << "transparent fill";
    EXPECT_GT(tooltip->GetBorderColor().a, 0.0f) << "a visible border";
}

TEST_F(TooltipTest, ATextOfTenCentimetresGivesTwelveCentredThirteenAboveTheEyesOneMetreAhead) {
    auto tooltip = Control3D::Make<Tooltip3D>(nullptr, glm::mat4(1.0f));
    tooltip->TextFont = FontLibrary::Instance()->GetFont("Liberation Sans", 24, 8);
    // The scale below is a multiple of the line height, so a font without one would give a scale
    // of zero and make the size checks meaningless.
    ASSERT_GT(tooltip->TextFont->GetLineHeight(), 0);
    // A scale at which one line is 0.1 m high.
    tooltip->TextScale = float(tooltip->TextFont->GetLineHeight()) * 0.000352778f / 0.1f;
    HighlightNamed("Tooltip Heart");
    const glm::mat4 poses[] = {
        glm::mat4(1.0f),
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0.3f, 1.2f, -0.4f)), 1.5708f, glm::vec3(0, 1, 0)),
        glm::rotate(glm::rotate(glm::mat4(1.0f), -0.6f, glm::vec3(1, 0, 0)), 2.5f, glm::vec3(0, 0, 1)),
    };
    for (const glm::mat4& head : poses) {
        // The pose has to be set before Draw, and the size and matrix are read after it, because
        // they must match this pose and not the one of the round before.
        vr::sim::Control().SetPose(kHeadset, ToPose(head));
        {
            PanelTarget target;
            tooltip->Draw(glm::mat4(1.0f));
        }
        // The 0.1 m line plus 0.02 m gives 0.12 m, a margin of one centimetre on each side. The
        // width gets the same 0.02 m.
        EXPECT_NEAR(tooltip->Size.y, 0.12f, 1e-4f);
        EXPECT_NEAR(tooltip->Size.x, tooltip->GetTextSize().x + 0.02f, 1e-6f);
        // Going back through the inverse head pose gives the centre as the eyes see it, so the
        // same three numbers hold for every pose. With the centre at 0.13 and half the height
        // 0.06, the lower edge stays 0.07 m above the line of sight.
        const glm::vec4 centreInHead = glm::inverse(head) * tooltip->GetLocalMatrix() * glm::vec4(0, 0, 0, 1);
        EXPECT_NEAR(centreInHead.x, 0.0f, 1e-4f);
        EXPECT_NEAR(centreInHead.y, 0.13f, 1e-4f);
        EXPECT_NEAR(centreInHead.z, -1.0f, 1e-4f);
        // The w of 0 makes this a direction, which no translation affects. The head looks along
        // -z, so a panel normal of +z in head space points back at the eyes.
        const glm::vec4 facing = glm::inverse(head) * tooltip->GetLocalMatrix() * glm::vec4(0, 0, 1, 0);
        EXPECT_NEAR(facing.z, 1.0f, 1e-4f) << "faces the eyes";
    }
}

TEST_F(TooltipTest, TheTextIsDrawnThroughWhatLiesInFront) {
    auto tooltip = Control3D::Make<Tooltip3D>(nullptr, glm::mat4(1.0f));
    tooltip->TextFont = FontLibrary::Instance()->GetFont("Liberation Sans", 24, 8);
    tooltip->TextColor = glm::vec4(0.9f, 0.9f, 0.9f, 1.0f);
    HighlightNamed("HHHH");
    // The head 1 m behind the target's plane: the tooltip lands on it.
    vr::sim::Control().SetPose(kHeadset, ToPose(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -0.1f, 1.0f))));
    PanelTarget target;
    glEnable(GL_DEPTH_TEST);
    // Fills the depth buffer with the nearest value, so that nothing drawn with the usual depth
    // comparison can pass. The clear depth is context state and goes back to 1 at once, or later
    // clears would block drawing too.
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    tooltip->Draw(glm::mat4(1.0f));
    glDisable(GL_DEPTH_TEST);
    target.ReadBack("tooltip-through-depth");
    int bright = 0;
    for (int y = 0; y < target.Size(); ++y)
        for (int x = 0; x < target.Size(); ++x) bright += target.At(x, y).r > 150;
    EXPECT_GT(bright, 50) << "drawn although every depth test would fail";
}

TEST_F(TooltipTest, AWindowDrawnBehindTheTooltipAfterItShowsThroughItsTransparentPanel) {
    auto tooltip = Control3D::Make<Tooltip3D>(nullptr, glm::mat4(1.0f));
    tooltip->TextFont = FontLibrary::Instance()->GetFont("Liberation Sans", 24, 8);
    HighlightNamed("HHHH");
    // The tooltip lands 0.13 m above and 1 m ahead of this head, so at y = -0.1 + 0.13 = 0.03 and
    // z = 1 - 1 = 0, in the target's plane.
    vr::sim::Control().SetPose(kHeadset, ToPose(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -0.1f, 1.0f))));
    // A blue window half a metre behind the tooltip, wider than the target.
    auto window = Control3D::Make<Menu3D>(nullptr, glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -0.5f)));
    window->Size = glm::vec2(0.5f, 0.5f);
    window->Color = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    PanelTarget target;
    glEnable(GL_DEPTH_TEST);
    // The order is the point of the test: with the nearer tooltip drawn first, any depth written
    // by its transparent panel would reject the window's pixels behind it.
    tooltip->Draw(glm::mat4(1.0f));
    window->Draw(glm::mat4(1.0f));
    glDisable(GL_DEPTH_TEST);
    target.ReadBack("tooltip-window-behind");
    // The tooltip's panel in pixels (one a millimetre, the origin at the centre).
    const glm::vec4 centre = tooltip->GetLocalMatrix() * glm::vec4(0, 0, 0, 1);
    const int half = target.Size() / 2;
    // Metres become pixels at 1000 to the metre, counted from the middle. A panel 0.12 high
    // centred at 0.03 would run from about half - 30 to half + 90; the 3 pixels taken off each
    // side keep the border out of the count.
    const int left = half + int(1000.0f * (centre.x - tooltip->Size.x / 2.0f)) + 3;
    const int right = half + int(1000.0f * (centre.x + tooltip->Size.x / 2.0f)) - 3;
    const int bottom = half + int(1000.0f * (centre.y - tooltip->Size.y / 2.0f)) + 3;
    const int top = half + int(1000.0f * (centre.y + tooltip->Size.y / 2.0f)) - 3;
    ASSERT_LT(left, right);
    ASSERT_LT(bottom, top);
    int inside = 0, blue = 0;
    // The panel may be wider than the target, so the loop is clamped to pixels that exist.
    for (int y = std::max(bottom, 0); y < std::min(top, target.Size()); ++y)
        for (int x = std::max(left, 0); x < std::min(right, target.Size()); ++x) {
            const Pixel p = target.At(x, y);
            ++inside;
            blue += p.b > 100 && p.r < 100;
        }
    ASSERT_GT(inside, 100);
    // Half is enough, because the text's own pixels lie inside the panel and aren't blue.
    EXPECT_GT(blue, inside / 2) << "the window is drawn inside the tooltip's panel, not cut out";
}
