// What the drop-down box draws, read back from the test window: the chosen
// entry in the box, the list under it while open with the hovered entry in
// the highlight colour, the dark face of an empty box, and an entry's
// tooltip after a second of hovering. Saves a PNG of the open list.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "foundation/time/Clock.h"
#include "gl/view/Viewport.h"
#include "gui/controls/TreeState.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/DropDownBox.h"

using testsupport::Rgba;

namespace {

constexpr int BoxTop = 40, BoxLeft = 20, BoxWidth = 200;

bool Is(const Rgba& p, const Color& c) { return p.r == c.r && p.g == c.g && p.b == c.b; }

class DropDownDraw : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        box = std::make_shared<DropDownBox>("Box", BoxTop, BoxLeft, BoxWidth);
        root->AddChild(box);
    }
    void TearDown() override {
        glDisable(GL_BLEND);
        SetCurrentMouseEvent(MouseEventArgs());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        WidgetFixture::TearDown();
    }
    void Redraw() {
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        box->OnUpdate();
        root->DrawGui();
    }
    // Pixels of the colour inside window rectangle [x0, x1) × [y0, y1).
    static int Count(const Color& c, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Is(WindowPixel(x, y), c);
        return n;
    }
    // Pixels that differ from the clear colour (black).
    static int Lit(int x0, int x1, int y0, int y1) { return Count(Color(0, 0, 0), x0, x1, y0, y1) - (x1 - x0) * (y1 - y0); }
    // The text area of list row `row` (−1: the box's own line), window pixels.
    static int RowTop(int row) { return BoxTop + (row + 1) * LineHeight() + 2; }
    void Click(int row) {
        MouseEventArgs e = widgettest::Click(BoxLeft + 30, RowTop(row) + 2);
        box->OnLeftClick(e);
    }
    void HoverRow(int row) {
        MouseEventArgs e(BoxLeft + 30, RowTop(row) + 2, 0);
        e.type = MouseEventType::Move;
        SetCurrentMouseEvent(e);
        Control::SetMouseOver(box);
        box->OnMouseMove(e);
    }

    std::shared_ptr<DropDownBox> box;
};

}  // namespace

TEST_F(DropDownDraw, TheOpenListShowsEveryEntryWithTheHoveredOneHighlighted) {
    for (const char* text : {"Femur", "Tibia", "Fibula", "Patella"}) box->AddText(text);
    box->SelectValue("Tibia", false);
    Redraw();
    const int line = LineHeight(), right = BoxLeft + BoxWidth - 12;
    EXPECT_GT(Count(ColorWhite, BoxLeft + 2, right, RowTop(-1), RowTop(-1) + line - 4), 10)
        << "the chosen entry's text in the box";
    EXPECT_EQ(Lit(BoxLeft, BoxLeft + BoxWidth, BoxTop + line + 2, BoxTop + 5 * line), 0) << "closed: no list";

    Click(-1);
    HoverRow(2);
    Redraw();
    SaveWindowPng("dropdown-open.png");
    const Color highlight = box->highlightColor;
    EXPECT_EQ(Count(ColorWhite, BoxLeft + 2, right, RowTop(-1), RowTop(-1) + line - 4), 0)
        << "opening cleared the selection";
    for (int row = 0; row < 4; ++row) {
        const int y0 = RowTop(row), y1 = y0 + line - 4;
        const int highlighted = Count(highlight, BoxLeft + 3, right, y0, y1);
        const int white = Count(ColorWhite, BoxLeft + 3, right, y0, y1);
        if (row == 2) {
            EXPECT_GT(highlighted, 10) << "the hovered row";
            EXPECT_EQ(white, 0) << "the hovered row";
        } else {
            EXPECT_EQ(highlighted, 0) << "row " << row;
            EXPECT_GT(white, 10) << "row " << row;
        }
    }
    EXPECT_EQ(Lit(BoxLeft, BoxLeft + BoxWidth, BoxTop + 5 * line + 3, BoxTop + 7 * line), 0) << "nothing under the list";
}

TEST_F(DropDownDraw, AnEmptyOrDisabledBoxHasTheDarkFace) {
    const int x = BoxLeft + BoxWidth / 2, y = BoxTop + LineHeight() / 2;
    Redraw();
    EXPECT_TRUE(Is(WindowPixel(x, y), Color(24, 24, 24))) << "empty";
    box->AddText("Femur");
    Redraw();
    EXPECT_FALSE(Is(WindowPixel(x, y), Color(24, 24, 24))) << "with an entry: the background picture";
    box->Disable();
    Redraw();
    EXPECT_TRUE(Is(WindowPixel(x, y), Color(24, 24, 24))) << "disabled";
}

TEST_F(DropDownDraw, AnEntrysTooltipShowsAfterASecondOfHovering) {
    ManualClock clock(5000);
    box->AddItem({"Femur", "femur", "The thigh bone", false});
    for (const char* other : {"Tibia", "Fibula", "Patella"}) box->AddText(other);
    Click(-1);
    HoverRow(0);
    // The boxed tooltip starts under the pointer, one line and 5 units down.
    const int x0 = BoxLeft + 30, y0 = RowTop(0) + 2 + LineHeight() + 5;
    const int tipWidth = TextWidth("The thigh bone");
    // Inside the list, whose panel is grey: black only where the box is.
    const auto tooltipShown = [&] {
        return Count(Color(0, 0, 0), x0, x0 + tipWidth, y0, y0 + LineHeight()) > tipWidth * LineHeight() / 2;
    };
    clock.Advance(900);
    Redraw();
    EXPECT_FALSE(tooltipShown()) << "under a second";
    clock.Advance(200);
    Redraw();
    EXPECT_TRUE(tooltipShown());
    SaveWindowPng("dropdown-tooltip.png");

    HoverRow(1);
    Redraw();
    EXPECT_FALSE(tooltipShown()) << "an entry without a tooltip";
}

// A box on the window's last lines inside a clipping row two lines high:
// its list of ten entries has no room below, so it opens above the box, is
// drawn over everything above the row (the row neither clips it nor takes
// its clicks), and a click on an entry there picks it.
TEST_F(DropDownDraw, AListWithoutRoomBelowOpensAboveAndOverflowsItsClippingRow) {
    const int line = LineHeight(), entries = 10;
    const int rowTop = GL::ScaledCellHeight - 2 * line;
    auto row = std::make_shared<Control>("Row", rowTop, BoxLeft, BoxWidth + 20, 2 * line);
    row->clip = true;
    auto low = std::make_shared<DropDownBox>("Low", 0, 0, BoxWidth);
    row->AddChild(low);
    root->AddChild(row);
    for (int i = 0; i < entries; ++i) low->AddText("Entry " + String(i));
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    root->DrawGui();

    MouseEventArgs open = widgettest::Click(30, 2);
    low->OnLeftClick(open);
    ASSERT_TRUE(low->IsExpanded());
    EXPECT_TRUE(low->OpensUpward());
    EXPECT_EQ(low->GetHeight(), line) << "the row's layout does not grow downwards";
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    low->OnUpdate();
    root->DrawGui();
    SaveWindowPng("dropdown-upward.png");
    const int right = BoxLeft + BoxWidth - 12;
    for (int i = 0; i < entries; ++i) {
        const int y0 = rowTop - (entries - i) * line + 2;
        EXPECT_GT(Count(ColorWhite, BoxLeft + 3, right, y0, y0 + line - 4), 10) << "entry " << i << " above the row";
    }

    MouseEventArgs pick = widgettest::Click(30, -(entries - 7) * line + 3);
    low->OnLeftClick(pick);
    EXPECT_FALSE(low->IsExpanded());
    EXPECT_EQ(low->GetSelectedText(), "Entry 7");
    root->RemoveChild(row);
}

// With the room below, the list opens there as before.
TEST_F(DropDownDraw, AListWithRoomBelowOpensBelow) {
    for (const char* text : {"Femur", "Tibia"}) box->AddText(text);
    Redraw();
    Click(-1);
    ASSERT_TRUE(box->IsExpanded());
    EXPECT_FALSE(box->OpensUpward());
    EXPECT_EQ(box->GetHeight(), 3 * LineHeight());
}
