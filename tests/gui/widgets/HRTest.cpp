// The horizontal rule: a two-pixel white line at half its height across its
// whole width, at the GUI's alpha, and never hit by the mouse.
#include <gtest/gtest.h>

#include <memory>

#include "gui/controls/TreeState.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/HR.h"

namespace {

using widgettest::IsColour;

class HRDraw : public widgettest::WidgetDrawFixture {
protected:
    // Rows of the rule's rectangle that hold a lit pixel in its middle column.
    static int LitRows(int top, int left, int width, int height) {
        int lit = 0;
        for (int y = top; y < top + height; ++y) lit += WindowPixel(left + width / 2, y).r > 0 ? 1 : 0;
        return lit;
    }
};

}  // namespace

TEST_F(HRDraw, ALineTwoPixelsWideLiesAtHalfTheHeightAcrossTheWholeWidth) {
    const int top = 40, left = 30, width = 200, height = 12;
    root->AddChild(std::make_shared<HR>("HR", top, left, width, height));
    Redraw();
    SaveWindowPng("hr-rule.png");
    // A 2-pixel line on y = 6 covers rows 5 and 6 of the control.
    for (const int x : {left, left + width / 2, left + width - 1}) {
        EXPECT_TRUE(IsColour(WindowPixel(x, top + height / 2 - 1), 255, 255, 255)) << "column " << x;
        EXPECT_TRUE(IsColour(WindowPixel(x, top + height / 2), 255, 255, 255)) << "column " << x;
    }
    EXPECT_EQ(LitRows(top, left, width, height), 2);
    EXPECT_TRUE(IsColour(WindowPixel(left + width / 2, top), 0, 0, 0)) << "nothing above";
    EXPECT_TRUE(IsColour(WindowPixel(left + width / 2, top + height - 1), 0, 0, 0)) << "nothing below";
    EXPECT_TRUE(IsColour(WindowPixel(left + width + 1, top + height / 2), 0, 0, 0)) << "nothing past the width";
}

TEST_F(HRDraw, TheLineTakesTheGuiAlpha) {
    GuiOpacity = 128;
    root->AddChild(std::make_shared<HR>("HR", 40, 30, 100, 10));
    Redraw();
    SaveWindowPng("hr-rule-half-alpha.png");
    const testsupport::Rgba p = WindowPixel(80, 45);
    EXPECT_NEAR(int(p.r), 128, 2);
    EXPECT_EQ(p.r, p.b) << "white blended over black";
}

TEST(HR, ALayoutPlacesAndWidensItButLeavesItsHeight) {
    const auto rule = std::make_shared<HR>("HR", 0, 0, 100, 10);
    rule->SetBounds(20, 5, 300, 0);
    EXPECT_EQ(rule->GetTop(), 20);
    EXPECT_EQ(rule->GetLeft(), 5);
    EXPECT_EQ(rule->GetWidth(), 300);
    EXPECT_EQ(rule->GetHeight(), 10);
}

TEST(HR, NoPointHitsIt) {
    const auto rule = std::make_shared<HR>("HR", 0, 0, 100, 10);
    for (const auto& [x, y] : {std::pair{50.0, 5.0}, std::pair{0.0, 0.0}, std::pair{100.0, 10.0}}) {
        MouseEventArgs e(x, y, 0);
        EXPECT_FALSE(rule->HitTest(e)) << x << ", " << y;
    }
}
