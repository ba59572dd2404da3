// ListItemControl: a row keeps its own height in any layout while taking
// the width it is given, shows a selected row in the highlight colour, and
// a click fires the label's signal with the row.
#include <gtest/gtest.h>

#include "gui/groups/ControlGroup.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/ListItemControl.h"

namespace {

// Builds rows alone and inside real layouts and checks who decides what: the layout gives a row
// its place and width, while the row holds its height at one line of text. The third constructor
// argument comes back from GetTag, so a click handler that receives a Label can cast it to
// ListItemControl and learn which entry was chosen.
class ListItemControlTest : public widgettest::WidgetFixture {};

TEST_F(ListItemControlTest, ARowKeepsItsHeightWhereALayoutOffersMore) {
    const auto row = std::make_shared<ListItemControl>("Row", "Thyroid Cancer", "2000205", false);
    const int height = row->GetHeight();
    ASSERT_EQ(height, LineHeight());
    const auto line = std::make_shared<HorizontalLayout>();
    line->AddChild(row);
    line->SetBounds(5, 6, 300, 200);
    EXPECT_EQ(row->GetTop(), 5);
    EXPECT_EQ(row->GetLeft(), 6);
    EXPECT_EQ(row->GetHeight(), height) << "a tall cell does not stretch the row";
    // Calls the row directly, without the layout, to show that the row itself refuses the height
    // of 90.
    row->SetBounds(1, 2, 250, 90);
    EXPECT_EQ(row->GetWidth(), 250) << "the width is taken";
    EXPECT_EQ(row->GetHeight(), height);
}

TEST_F(ListItemControlTest, RowsOfAStretchingColumnSpanItsWidthOneLineEach) {
    const auto column = std::make_shared<VerticalControlGroup>("Tumor", 0, 0, 450, 400, false);
    std::vector<Control::ControlPtr> rows;
    for (const char* text : {"Bone", "Lung Cancer", "Zygoma"})
        rows.push_back(std::make_shared<ListItemControl>(String("TumorSite_") + text, text, "1", false));
    column->AddItems(rows);
    column->SetBounds(0, 0, 450, 400);
    int top = 0;
    for (const Control::ControlPtr& row : rows) {
        EXPECT_EQ(row->GetHeight(), LineHeight()) << row->name;
        EXPECT_EQ(row->GetWidth(), 450) << row->name;
        EXPECT_EQ(row->GetTop(), top) << row->name;
        // Each row has to start where the one before it ends; with a line height of 16 the tops
        // are 0, 16 and 32.
        top += LineHeight();
    }
}

TEST_F(ListItemControlTest, ASelectedRowIsDrawnInTheHighlightColourAndKeepsItsTag) {
    const auto selected = std::make_shared<ListItemControl>("A", "Lung Cancer", "2000101", true);
    const auto plain = std::make_shared<ListItemControl>("B", "Thymoma", "2000111", false);
    // The last constructor argument marks the row as selected, and here it decides between the
    // highlight colour and white.
    EXPECT_EQ(Color(selected->textColor), Color(128, 128, 255, 255));
    EXPECT_EQ(Color(plain->textColor), Color(255, 255, 255, 255));
    EXPECT_EQ(selected->GetTag(), "2000101");
    EXPECT_EQ(selected->GetText(), "Lung Cancer");
}

TEST_F(ListItemControlTest, AClickFiresTheRow) {
    const auto row = std::make_shared<ListItemControl>("TumorSite_3000001", "Lung Cancer", "2000101", false);
    std::vector<std::shared_ptr<Label>> clicked;
    row->click.connect([&](const std::shared_ptr<Label>& label) { clicked.push_back(label); });
    root->AddChild(row);
    row->PerformClick();
    ASSERT_EQ(clicked.size(), 1u);
    // The signal hands over the row itself as a Label, not a copy, which is why the cast below can
    // recover the tag.
    EXPECT_EQ(clicked[0], row);
    const auto item = std::dynamic_pointer_cast<ListItemControl>(clicked[0]);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetTag(), "2000101");
    root->RemoveChild(row);
}

}  // namespace
