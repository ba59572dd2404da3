// The report's rows as drawn and as the mouse uses them: the heading's name
// light blue under the mouse, an entry grey while its structure is shown
// and black, Shift+click hiding or showing a structure on both sides, a
// plain click selecting it, a right click asking for its menu.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>

#include "anatomy/scene/DataSynk.h"
#include "info/report/ReportFixture.h"
#include "platform/input/VirtualKeys.h"
#include "support/WorkingDirectoryScope.h"

namespace {

using namespace reporttest;

// The rows exist once SetUp returns, since the list is handed to the form there and the tests look
// entries up straight away. The scene controller's slot stays empty unless a test fills it.
class DiagnosticRows : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        form->ShowForElements(FullList());
    }
    void TearDown() override {
        // The slot is global and outlives the fixture, so it is emptied here for the tests that
        // count on finding no scene controller.
        TheDataSynk.Set(nullptr);
        ReportFixture::TearDown();
    }

    // Pixels of the control's rectangle on the window that pass the test.
    template <class Test>
    int Count(const std::shared_ptr<Control>& control, Test test) {
        const int left = Control::GetAbsoluteLeft(control);
        // The control's top is subtracted from the cell height to get a row counted downwards from
        // the window's top: with a cell height of 800 and a top of 760, the scan starts at row 40.
        const int top = GL::ScaledCellHeight - Control::GetAbsoluteTopInverted(control);
        int count = 0;
        for (int y = top; y < top + control->GetHeight(); ++y)
            for (int x = left; x < left + control->GetWidth(); ++x) count += test(WindowPixel(x, y)) ? 1 : 0;
        return count;
    }
    // A pixel passes at most one of the three tests: light blue and grey need red below 170 and
    // white needs it above 200, while light blue needs blue above 200 and grey below 170.
    static bool LightBlue(const testsupport::Rgba& p) { return p.b > 200 && p.r > 90 && p.r < 170 && p.g < 170; }
    static bool White(const testsupport::Rgba& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
    static bool Grey(const testsupport::Rgba& p) {
        // The last condition refuses tinted pixels that fit the ranges: (150, 150, 100) lies
        // within all three but is refused, as red and blue differ by 50.
        return p.r > 90 && p.r < 170 && p.g > 90 && p.g < 170 && p.b > 90 && p.b < 170 && std::abs(p.r - p.b) < 8;
    }

    void Draw(const char* png) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClear(GL_COLOR_BUFFER_BIT);
        root->DrawGui();
        SaveWindowPng(png);
        glDisable(GL_BLEND);
    }

    // Held by the fixture and not by the test body, so that it lasts until after TearDown has
    // emptied the scene controller's slot. It stays null in tests that don't set it.
    std::unique_ptr<testsupport::WorkingDirectoryScope> scope;
};

TEST_F(DiagnosticRows, AHeadingLabelTurnsLightBlueUnderTheMouse) {
    const auto label = HeadingRow(HeartHeading)->label;
    Draw("report-heading-plain.png");
    EXPECT_EQ(Count(label, LightBlue), 0);
    EXPECT_GT(Count(label, White), 10);
    Control::SetMouseOver(label);
    Draw("report-heading-hovered.png");
    // Nothing is drawn after this, so the counts below still read the hovered picture.
    Control::SetMouseOver(nullptr);
    EXPECT_GT(Count(label, LightBlue), 10);
    EXPECT_EQ(Count(label, White), 0);
}

TEST_F(DiagnosticRows, AShownBlackStructuresEntryIsGrey) {
    const auto label = Link("Heart")->label;
    heart->SetColor(Color(0, 0, 0, 255));
    Draw("report-entry-hidden.png");
    EXPECT_GT(Count(label, White), 10) << "hidden: white";
    Element::SetVisible(heart, {.left = true});
    Draw("report-entry-shown-black.png");
    EXPECT_GT(Count(label, Grey), 10);
    EXPECT_EQ(Count(label, White), 0);
    EXPECT_EQ(label->LabelColour(), DiagnosticLink::Grey);
    // Only the colour changes here, and LabelColour answers without a new drawing: grey stands in
    // for black, while this green comes back as it is.
    heart->SetColor(Color(10, 200, 30, 255));
    EXPECT_EQ(label->LabelColour(), Color(10, 200, 30, 255)) << "shown in its colour";
    // The structure is still shown and green, so this proves that the highlight goes before the
    // structure's own colour.
    Element::Highlight(heart, false, false);
    EXPECT_EQ(label->LabelColour(), DiagnosticLink::Highlight) << "highlighted";
}

TEST_F(DiagnosticRows, AnEntryGoesBackToItsColourWhenThePointerLeaves) {
    const auto label = Link("Heart")->label;
    heart->SetColor(Color(10, 200, 30, 255));
    Element::SetVisible(heart, {.left = true});
    Control::SetMouseOver(label);
    EXPECT_NE(label->LabelColour(), Color(10, 200, 30, 255)) << "under the pointer";
    Control::SetMouseOver(nullptr);
    // Leaving must clear the structure's highlight too, because a highlighted structure's label
    // takes the highlight colour instead of its own.
    EXPECT_FALSE(heart->highlighted);
    EXPECT_EQ(label->LabelColour(), Color(10, 200, 30, 255)) << "the pointer gone";
    Draw("report-entry-left.png");
    EXPECT_EQ(Count(label, LightBlue), 0) << "no hover blue left on the screen";
}

TEST_F(DiagnosticRows, ShiftClickOnAnEntryShownRightOnlyHidesBothSidesThenShowsBoth) {
    scope = std::make_unique<testsupport::WorkingDirectoryScope>();
    TheDataSynk.Set(std::make_shared<DataSynk>());
    const auto link = Link("Left kidney");
    // The sides go from right only, to none, to both: one shown side is enough for the first click
    // to hide, and an entry reading "Left kidney" still acts on both sides.
    Element::SetVisible(kidney, {.right = true});
    MouseEventArgs click = ShiftClick();
    link->label->OnLeftClick(click);
    EXPECT_TRUE(click.consumed);
    EXPECT_FALSE(kidney->shownLeft);
    EXPECT_FALSE(kidney->shownRight);
    MouseEventArgs again = ShiftClick();
    link->OnLeftClick(again);
    EXPECT_TRUE(kidney->shownLeft);
    EXPECT_TRUE(kidney->shownRight);
    EXPECT_TRUE(selected.empty());

    // Shift pressed only after the click, before it is handled: a plain
    // click.
    Hold(platform::VK_SHIFT, true);
    // The key table says Shift is held but the event's own shiftKey was not set, so the handler
    // has to go by the event.
    MouseEventArgs plain = widgettest::Click(1, 1);
    link->OnLeftClick(plain);
    Hold(platform::VK_SHIFT, false);
    EXPECT_EQ(selected, std::vector<std::int32_t>{kidney->GetUid()});
    EXPECT_EQ(Element::GetHighlightText(), "Kidney");
}

TEST_F(DiagnosticRows, WithoutASceneControllerAClickDoesNothing) {
    Element::SetVisible(kidney, {.right = true});
    MouseEventArgs click = ShiftClick();
    Link("Left kidney")->OnLeftClick(click);
    EXPECT_FALSE(click.consumed);
    EXPECT_TRUE(kidney->shownRight);
}

TEST_F(DiagnosticRows, ARightClickAsksTheMenuHookForTheStructure) {
    MouseEventArgs right = widgettest::Click(1, 1, MouseEventType::RightRelease);
    // The event is consumed although the fixture's hook returns no menu. Comparing the whole list
    // also shows that the hook was asked once.
    Link("Aorta")->label->OnRightClick(right);
    EXPECT_TRUE(right.consumed);
    EXPECT_EQ(menuAskedFor, std::vector<Element*>{aorta});
}

}  // namespace
