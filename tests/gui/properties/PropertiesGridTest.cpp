// The property grid: the header row of a new grid and form, rows added in
// order with names that keep counting across resets, rows that keep their
// labels' preferred size whatever they are offered, and the form that
// resizes by every edge and always comes to the front.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/fonts/Font.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/properties/PropertiesForm.h"
#include "gui/properties/PropertiesGrid.h"
#include "gui/properties/Property.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/support/RecordingControl.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Label.h"

namespace {

// Builds grids and forms and reads their rows back as Property objects, so that names, texts and
// bounds can be compared directly. Rows casts the grid's children in order and Keys takes the key
// texts from its result. The header is itself a row, so index 0 is the header and the first added
// pair is at index 1. Some tests reach the grid through a form, while others build the grid or a
// single row alone to control the size it is offered.
class PropertiesGridTest : public widgettest::WidgetFixture {
protected:
    static std::vector<std::shared_ptr<Property>> Rows(const std::shared_ptr<PropertiesGrid>& grid) {
        std::vector<std::shared_ptr<Property>> rows;
        for (const Control::ControlPtr& child : grid->CopyChildren()) {
            const auto row = std::dynamic_pointer_cast<Property>(child);
            // A child of another type fails the test but is left out of the result, so callers
            // check the row count before they index.
            EXPECT_TRUE(row) << child->name << " is a row";
            if (row) rows.push_back(row);
        }
        return rows;
    }
    static std::vector<std::string> Keys(const std::vector<std::shared_ptr<Property>>& rows) {
        std::vector<std::string> keys;
        for (const auto& row : rows) keys.push_back(row->keyLabel->GetText());
        return keys;
    }
};

}  // namespace

TEST_F(PropertiesGridTest, ANewFormShowsOnlyTheHeaderRightAlignedKeyBesideLeftAlignedValue) {
    const auto form = std::make_shared<PropertiesForm>("Preview", 10, 20);
    ASSERT_TRUE(form->grid);
    EXPECT_EQ(form->scroll->GetContent(), form->grid);
    const auto rows = Rows(form->grid);
    // The header is there straight after construction, with no AddProperty call; the check also
    // guards rows[0] below.
    ASSERT_EQ(rows.size(), 1u);
    const Property& header = *rows[0];
    EXPECT_EQ(header.name, "Property_0");
    EXPECT_EQ(header.keyLabel->GetText(), "Property");
    EXPECT_EQ(int(header.keyLabel->alignment), Label::AlignRight);
    EXPECT_EQ(int(header.keyLabel->width), 200);
    EXPECT_EQ(header.valueLabel->GetText(), "Value");
    EXPECT_EQ(int(header.valueLabel->alignment), Label::AlignLeft);
    EXPECT_EQ(int(header.valueLabel->width), 500);
    // The value column starts exactly where the 200 wide key column ends, with no gap.
    EXPECT_EQ(int(header.valueLabel->left), int(header.keyLabel->left) + 200) << "side by side";
}

TEST_F(PropertiesGridTest, AddedPairsBecomeRowsBelowTheHeaderInTheOrderAdded) {
    const auto form = std::make_shared<PropertiesForm>("Preview", 10, 20);
    form->AddProperty("Patient", "Doe^Jane");
    form->AddProperty("Modality", "CT");
    form->AddProperty("Rows", "512");
    const auto rows = Rows(form->grid);
    EXPECT_EQ(guitest::Names(form->grid->CopyChildren()),
              (std::vector<std::string>{"Property_0", "Property_1", "Property_2", "Property_3"}));
    EXPECT_EQ(Keys(rows), (std::vector<std::string>{"Property", "Patient", "Modality", "Rows"}));
    // Index 2 below is the second added pair, "Modality", because the header takes index 0.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2]->valueLabel->GetText(), "CT");
    // Starts at 1 because each row is compared with the one above it; a gap between rows is
    // allowed, an overlap is not.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_GE(int(rows[i]->top), int(rows[i - 1]->top + rows[i - 1]->height)) << rows[i]->name;
}

TEST_F(PropertiesGridTest, RowNamesKeepCountingAcrossResets) {
    const auto grid = std::make_shared<PropertiesGrid>("Grid", 0, 0, 400, 300);
    grid->AddProperty("a", "1");
    grid->AddProperty("b", "2");
    // The header took number 0, "a" 1 and "b" 2; after the reset the new header takes 3 and "c"
    // takes 4.
    grid->Reset();
    grid->AddProperty("c", "3");
    EXPECT_EQ(guitest::Names(grid->CopyChildren()), (std::vector<std::string>{"Property_3", "Property_4"}));
    EXPECT_EQ(Keys(Rows(grid)), (std::vector<std::string>{"Property", "c"}));
    // The count follows the numbers handed out, 0 to 4, and not the two rows now in the grid.
    EXPECT_EQ(grid->GetCount(), 5);
}

TEST_F(PropertiesGridTest, ARowKeepsItsLabelsPreferredSizeWhateverItIsOffered) {
    const auto row = std::make_shared<Property>("Property_9", "Key", "Value");
    const int preferredWidth = row->content->GetWidth(), preferredHeight = row->content->GetHeight();
    // The 200 wide key column plus the 500 wide value column.
    ASSERT_EQ(preferredWidth, 700);
    ASSERT_GT(preferredHeight, 0);
    // Nothing, too little, the exact width and too much, each used for the height as well.
    for (const int offered : {0, 10, 700, 2000}) {
        // The first two arguments are top and left: the row takes the position it is given and
        // ignores the size.
        row->SetBounds(5, 6, offered, offered);
        EXPECT_EQ(int(row->top), 5);
        EXPECT_EQ(int(row->left), 6);
        EXPECT_EQ(int(row->width), preferredWidth) << "offered " << offered;
        EXPECT_EQ(int(row->height), preferredHeight) << "offered " << offered;
    }
    const auto grid = std::make_shared<PropertiesGrid>("Grid", 0, 0, 100, 100);
    grid->AddProperty("Key", "Value");
    for (const int offered : {50, 3000}) {
        // The same rule through the grid's own layout, once narrower and once wider than a row.
        grid->SetBounds(0, 0, offered, 100);
        for (const auto& r : Rows(grid)) EXPECT_EQ(int(r->width), 700) << "grid offered " << offered;
    }
}

TEST_F(PropertiesGridTest, TheFormResizesByEveryEdgeAndShowComesToTheFront) {
    const auto root = std::make_shared<Control>("Doc", 0, 0, 2000, 2000);
    const auto form = std::make_shared<PropertiesForm>("Preview", 10, 20);
    const auto other = std::make_shared<PropertiesForm>("Other", 30, 40);
    root->AddChild(form);
    root->AddChild(other);
    EXPECT_TRUE(form->hidden);
    EXPECT_TRUE(form->resizableLeft && form->resizableRight && form->resizableTop && form->resizableBottom);
    EXPECT_TRUE(form->closeBox);
    SetLockedDocument(root);
    // Brings the other form to the front first, so that the form under test has to pass it.
    other->Show(true);
    form->Show(false);
    EXPECT_FALSE(form->hidden);
    EXPECT_EQ(root->CopyChildren().front(), form) << "in front (first) even when not asked";
}

TEST_F(PropertiesGridTest, AValueWiderThanItsColumnShowsItsStartAndAnEllipsisAndTheWholeValueAsTooltip) {
    // The loop below measures text with this font, so the test stops here if none is loaded.
    ASSERT_TRUE(DefaultFont);
    const auto form = std::make_shared<PropertiesForm>("Preview", 10, 20);
    // Grows the text to at least twice the column's width, so it has to be cut whatever the font's
    // letter widths are.
    std::string description = "Chest CT with contrast, arterial phase, 0.625 mm slices";
    while (DefaultFont->GetTextWidth(description) < 2 * Property::ValueWidth) description += ", reconstructed again";
    form->AddProperty("Series Description", description);
    form->AddProperty("Modality", "CT");
    const auto rows = Rows(form->grid);
    ASSERT_EQ(rows.size(), 3u);
    const Label& longValue = *rows[1]->valueLabel;
    const std::string shown = longValue.GetText();
    // At least one character of the value and three dots; it also keeps the size minus 3 below
    // from wrapping around.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // Compares all but the dots: a shown text of "Chest..." has 8 characters, so its first 5 must
    // match the description.
    EXPECT_EQ(description.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << "the value's start: " << shown;
    EXPECT_LT(DefaultFont->GetTextWidth(shown), Property::ValueWidth);
    EXPECT_EQ(std::string(rows[1]->valueLabel->GetTooltip()), description);
    // Equal heights show that the long value was cut and not wrapped onto further lines.
    EXPECT_EQ(int(longValue.height), int(rows[2]->valueLabel->height)) << "one line, as a short value";
    EXPECT_EQ(rows[2]->valueLabel->GetText(), "CT");
    // A value that fits has no tooltip, since nothing of it is hidden.
    EXPECT_TRUE(std::string(rows[2]->valueLabel->GetTooltip()).empty());
}
