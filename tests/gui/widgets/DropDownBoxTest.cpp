// The drop-down box's entries, its programmatic selections and what the
// selection signal announces, and its clicks as the root delivers them.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "gui/support/WidgetFixture.h"
#include "gui/widgets/DropDownBox.h"

using widgettest::Click;

namespace {

constexpr int BoxTop = 40, BoxLeft = 20;

// The box has no parent, so its own top and left serve directly as the coordinates of the clicks.
// The fired list grows through a test unless the test clears it.
class DropDown : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        box = std::make_shared<DropDownBox>("Box", BoxTop, BoxLeft, 200);
        box->selectionChanged.connect([this](std::shared_ptr<DropDownBox> sender, String value) {
            EXPECT_EQ(sender, box);
            fired.push_back(value);
        });
    }
    void TearDown() override {
        // The box is released while the base fixture is still set up.
        box.reset();
        WidgetFixture::TearDown();
    }
    void Fill(std::initializer_list<const char*> values) {
        // Text and value differ ("a text" and "a"), so a selection by text cannot succeed by
        // matching a value, nor the reverse.
        for (const char* v : values) box->AddItem({String(v) + " text", v, String(), true});
        box->OnUpdate();
    }
    // A click in the middle of list row `row` (−1: the box's own line).
    static MouseEventArgs ClickOnRow(int row) { return Click(BoxLeft + 50, BoxTop + (row + 1) * LineHeight() + 3); }
    // Calls the handler without a hit test, so it also serves for rows past the end of the list,
    // which close it.
    void ClickRow(int row) {
        MouseEventArgs e = ClickOnRow(row);
        box->OnLeftClick(e);
    }
    // The entry at a list row, read the way a user picks it: open, click.
    String TextAtRow(int row) {
        // The list must be closed on entry and is closed again afterwards. Opening clears the
        // selection, so a pick that fails reads as an empty text, not as the previous row's.
        ClickRow(-1);
        ClickRow(row);
        return box->GetSelectedText();
    }

    std::shared_ptr<DropDownBox> box;
    std::vector<std::string> fired;
};

}  // namespace

TEST_F(DropDown, EntriesWithAnEmptyTextAreIgnoredAndUniqueOnesOnlyOnce) {
    // A value and a tooltip do not save an entry whose text is empty.
    box->AddItem({"", "v", "tip", false});
    box->AddText("");
    box->AddUniqueItem({"", "w", "", false});
    EXPECT_EQ(box->GetCount(), 0);

    box->AddText("Femur");
    // Uniqueness looks at the text alone: the value "other" is new, yet the entry is dropped.
    box->AddUniqueItem({"Femur", "other", "", false});
    box->AddUniqueItem({"Tibia", "tibia", "", false});
    box->AddItem({"Femur", "again", "", false});
    EXPECT_EQ(box->GetCount(), 3) << "AddItem keeps a duplicate text, AddUniqueItem does not";
    // Of the two Femur entries the second has the value "again", so only the one from AddText can
    // match here.
    box->SelectValue("Femur", false);
    EXPECT_EQ(box->GetSelectedText(), "Femur") << "AddText uses the text as the value";
}

TEST_F(DropDown, ProgrammaticSelectionsAnnounceOnlyAChangedValue) {
    Fill({"a", "b", "c"});
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* selected;
        std::vector<std::string> firedAfter;
    };
    // The steps build on each other and fired is never cleared, so their order matters. The box
    // compares with the value last announced, not the one last selected: the silent "b" leaves "b"
    // still to be announced. Likewise a missing value empties the selection without firing, so "a"
    // stays the announced value and selecting the first entry is silent until "c" has come
    // between.
    const std::vector<Step> steps = {
        {"silent selection", [&] { box->SelectValue("b", false); }, "b", {}},
        {"select b with fire", [&] { box->SelectValue("b", true); }, "b", {"b"}},
        {"the same value again", [&] { box->SelectValue("b", true); }, "b", {"b"}},
        {"by text", [&] { box->SelectText("c text", true); }, "c", {"b", "c"}},
        {"a missing value if present", [&] { box->SelectValueIfPresent("zz", true); }, "c", {"b", "c"}},
        {"a present value if present", [&] { box->SelectValueIfPresent("a", true); }, "a", {"b", "c", "a"}},
        {"a missing value", [&] { box->SelectValue("zz", true); }, "", {"b", "c", "a"}},
        {"a missing text", [&] { box->SelectText("zz", true); }, "", {"b", "c", "a"}},
        {"the first, already announced", [&] { box->SelectFirst(true); }, "a", {"b", "c", "a"}},
        {"another, then the first", [&] {
             box->SelectValue("c", true);
             box->SelectFirst(true);
         }, "a", {"b", "c", "a", "c", "a"}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(box->GetSelectedValue(), step.selected) << step.what;
        EXPECT_EQ(fired, step.firedAfter) << step.what;
    }
}

TEST_F(DropDown, ClearForgetsTheAnnouncedValueAndCloses) {
    Fill({"a", "b"});
    box->SelectValue("a", true);
    ASSERT_TRUE(box->HitTest(ClickOnRow(-1)));
    // A named copy, because the handler takes the event by reference and marks it consumed.
    MouseEventArgs open = ClickOnRow(-1);
    box->OnLeftClick(open);
    ASSERT_TRUE(box->IsExpanded());

    box->Clear();
    EXPECT_FALSE(box->IsExpanded());
    EXPECT_EQ(box->GetCount(), 0);
    EXPECT_EQ(box->GetSelectedValue(), "");
    // Without the forgetting in Clear, this second "a" would be silent, as a repeated value is in
    // the test above.
    Fill({"a"});
    box->SelectValue("a", true);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "a"})) << "the value is new again after Clear";
}

TEST_F(DropDown, SortingIsByLowerCaseAndKeepsCaseVariantsAdjacent) {
    const std::vector<std::pair<const char*, const char*>> entries = {
        {"beta", "3"}, {"Alpha", "2"}, {"gamma", "1"}, {"alpha", "6"}, {"Beta", "5"}, {"ALPHA", "4"}};
    for (const auto& [text, value] : entries) box->AddItem({text, value, "", false});
    box->OnUpdate();

    box->SortByText();
    std::vector<std::string> lower;
    // Lowered before comparing, because the order among "Alpha", "alpha" and "ALPHA" is left open;
    // only their standing together is checked.
    for (int row = 0; row < box->GetCount(); ++row) lower.push_back(TextAtRow(row).ToLower());
    EXPECT_EQ(lower, (std::vector<std::string>{"alpha", "alpha", "alpha", "beta", "beta", "gamma"}));

    box->SortByValue();
    std::vector<std::string> texts;
    for (int row = 0; row < box->GetCount(); ++row) texts.push_back(TextAtRow(row));
    // The values 1 to 6 are all different, so here the order is fully determined and the exact
    // texts can be compared: 1 is gamma, 2 is Alpha, and so on to 6, alpha.
    EXPECT_EQ(texts, (std::vector<std::string>{"gamma", "Alpha", "beta", "ALPHA", "Beta", "alpha"}));
}

TEST_F(DropDown, AClickOpensAndClearsTheSelectionAndTheNextPicksTheRowUnderIt) {
    Fill({"a", "b", "c"});
    box->SelectValue("b", true);
    // Drops the "b" announced by the setup, so what follows counts from zero.
    fired.clear();

    MouseEventArgs open = ClickOnRow(-1);
    box->OnLeftClick(open);
    EXPECT_TRUE(open.consumed);
    EXPECT_TRUE(box->IsExpanded());
    EXPECT_EQ(box->GetSelectedValue(), "") << "opening clears the selection";
    EXPECT_TRUE(fired.empty()) << "opening announces nothing";
    EXPECT_EQ(box->GetHeight(), 4 * LineHeight()) << "the box and three rows while open";

    MouseEventArgs pick = ClickOnRow(2);
    box->OnLeftClick(pick);
    EXPECT_TRUE(pick.consumed);
    EXPECT_FALSE(box->IsExpanded());
    EXPECT_EQ(box->GetSelectedValue(), "c");
    EXPECT_EQ(box->GetHeight(), LineHeight());
    EXPECT_EQ(fired, (std::vector<std::string>{"c"}));
}

TEST_F(DropDown, ClosingOutsideTheEntriesSelectsNothingAndAnnouncesAnEmptyValue) {
    // Two entries are needed: a box with a single one would select it on closing.
    Fill({"a", "b"});
    struct Case {
        const char* where;
        MouseEventArgs click;
    };
    const std::vector<Case> cases = {
        {"on the box's own line", ClickOnRow(-1)},
        {"under the last row", ClickOnRow(2)},
        {"far away", Click(900, 700)},
        {"above the box", Click(BoxLeft + 10, BoxTop - 30)},
    };
    for (const Case& c : cases) {
        fired.clear();
        ClickRow(-1);
        ASSERT_TRUE(box->IsExpanded()) << c.where;
        // While open the box claims clicks far outside its bounds; otherwise a click elsewhere
        // would never reach it to close the list.
        ASSERT_TRUE(box->HitTest(c.click)) << "the open list keeps every click: " << c.where;
        MouseEventArgs e = c.click;
        box->OnLeftClick(e);
        EXPECT_TRUE(e.consumed) << c.where;
        EXPECT_FALSE(box->IsExpanded()) << c.where;
        EXPECT_EQ(box->GetSelectedValue(), "") << c.where;
        // Each round expects its own empty announcement, although the round before ended with an
        // empty value too. Closing without a choice is thus not silenced as a repeated SelectValue
        // is.
        EXPECT_EQ(fired, (std::vector<std::string>{""})) << c.where;
    }
}

TEST_F(DropDown, ASingleEntryIsSelectedWhenTheListClosesWithoutAChoice) {
    Fill({"only"});
    ClickRow(-1);
    EXPECT_EQ(box->GetSelectedValue(), "") << "open, nothing chosen yet";
    // Row 5 lies well below the only row, so this closes the list without pointing at an entry.
    ClickRow(5);
    EXPECT_EQ(box->GetSelectedValue(), "only");
    EXPECT_EQ(fired, (std::vector<std::string>{"only"}));
}

TEST_F(DropDown, AClickOnAnEmptyBoxIsConsumedAndChangesNothing) {
    MouseEventArgs e = ClickOnRow(-1);
    box->OnLeftClick(e);
    // Nothing opens, but the click still stops at the box.
    EXPECT_TRUE(e.consumed);
    EXPECT_FALSE(box->IsExpanded());
    EXPECT_EQ(box->GetHeight(), LineHeight());
    EXPECT_TRUE(fired.empty());
}

TEST_F(DropDown, ADisabledBoxIsNeitherHitNorOpened) {
    Fill({"a", "b"});
    box->Disable();
    EXPECT_FALSE(box->HitTest(ClickOnRow(-1)));
    MouseEventArgs e = ClickOnRow(-1);
    // Called directly, past the failed hit test: the handler itself refuses too and leaves the
    // event for others.
    box->OnLeftClick(e);
    EXPECT_FALSE(e.consumed);
    EXPECT_FALSE(box->IsExpanded());
}

TEST_F(DropDown, TheHoveredRowFollowsThePointerWhileTheListIsOpen) {
    Fill({"a", "b", "c"});
    const auto moveTo = [&](MouseEventArgs e) {
        e.type = MouseEventType::Move;
        box->OnMouseMove(e);
        return e.consumed;
    };
    // A closed box consumes the move as well, though it tracks no row.
    EXPECT_TRUE(moveTo(ClickOnRow(-1)));
    EXPECT_EQ(box->GetHoveredIndex(), -1) << "closed";
    ClickRow(-1);
    // Pairs of the row pointed at and the index expected. Row 3 is just past the last entry and
    // row −1 is the box's own line; both give −1.
    const std::vector<std::pair<int, int>> rows = {{0, 0}, {1, 1}, {2, 2}, {3, -1}, {-1, -1}};
    for (const auto& [row, hovered] : rows) {
        EXPECT_TRUE(moveTo(ClickOnRow(row)));
        EXPECT_EQ(box->GetHoveredIndex(), hovered) << "row " << row;
    }
    // A click drops the hover with the list.
    moveTo(ClickOnRow(1));
    // The move before this set the hover to row 1, so the −1 below comes from the click.
    ClickRow(1);
    EXPECT_EQ(box->GetHoveredIndex(), -1);
}

TEST_F(DropDown, SetBoundsKeepsOneLineAndFitWidthTakesTheWidestText) {
    Fill({"a", "bbbbbbbb", "cc"});
    // The arguments are top, left, width and height; the height of 90 is ignored in favour of one
    // line.
    box->SetBounds(5, 6, 300, 90);
    EXPECT_EQ(box->GetTop(), 5);
    EXPECT_EQ(box->GetLeft(), 6);
    EXPECT_EQ(box->GetWidth(), 300);
    EXPECT_EQ(box->GetHeight(), LineHeight());
    box->FitWidth();
    // Measured on the shown text with its suffix, not on the value, plus 4 units. The width of 300
    // set above does not act as a minimum.
    EXPECT_EQ(box->GetWidth(), TextWidth("bbbbbbbb text") + 4);
}
