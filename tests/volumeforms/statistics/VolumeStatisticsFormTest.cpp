// The statistics form: removal moves the selection to the structure of the
// record before (none for the first), every record of the structure goes;
// "Clear"; the value labels; the rows' names cut at 190 units and their
// colours; the radio behaviour of "BoxSelected"; the mode buttons; "Save"
// disabled while its dialog is open.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/threads/TaskQueue.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/dialogs/SaveFileDialog.h"
#include "volumeforms/support/StatisticsFixture.h"

namespace {

using statisticstest::Record;
using statisticstest::Structure;

// Structures made in a loop take this uid plus their index, so their uids stay distinct.
constexpr std::int32_t FirstUid = 5002001;

class StatisticsFormTest : public statisticstest::StatisticsFixture {
protected:
    // Structures "S0", "S1", ... with a record each of the uids' order.
    std::vector<Element*> MakeStructures(int count) {
        std::vector<Element*> structures;
        for (int i = 0; i < count; ++i)
            structures.push_back(Structure(FirstUid + i, String::Format("S%d", i), Color(0, 128, 255, 255)));
        return structures;
    }
    // The order is volume, minimum, maximum, mean, and the expected lists in the tests follow it.
    // Four empty strings mean that nothing is selected.
    std::vector<std::string> Values() const {
        return {form->labelVolumeValue->GetText(), form->labelMinDoseValue->GetText(),
                form->labelMaxDoseValue->GetText(), form->labelMeanDoseValue->GetText()};
    }
};

struct RemovalCase {
    const char* name;
    std::vector<int> records;  // structure index of each record, in order
    int selected;              // structure index, -1 for none
    int removed;               // structure index
    int selectedAfter;         // structure index, -1 for none
    std::vector<int> left;     // structure indices of the records left
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class Removal : public StatisticsFormTest, public ::testing::WithParamInterface<RemovalCase> {};

// Each record is given figures made from its structure's index, so the labels tell which record
// they show. Records and rows are compared separately, because the form keeps both and a removal
// has to change them together.
TEST_P(Removal, EveryRecordGoesAndTheSelectionMovesToTheRecordBefore) {
    const RemovalCase& c = GetParam();
    const std::vector<Element*> s = MakeStructures(3);
    // Turns the -1 of the table into a null structure, which the form takes as no selection.
    const auto at = [&s](int index) { return index < 0 ? nullptr : s[std::size_t(index)]; };
    for (int index : c.records) {
        // Index 1 gives a curve from 1 to 11 and a mean of 1, so its labels would read 1, 11 and
        // 1. Selecting the wrong record after a removal would therefore show in the text as well
        // as in the pointer.
        auto record = Record(at(index), 1.0, {}, {{double(index), 1.0}, {10.0 + index, 0.0}});
        record->mean = index;
        Produce({record});
    }
    form->SelectStructure(at(c.selected));
    form->RemoveStructure(at(c.removed));
    EXPECT_EQ(StatisticsSelection.load(), at(c.selectedAfter));
    std::vector<Element*> left;
    for (int index : c.left) left.push_back(at(index));
    EXPECT_EQ(RecordStructures(), left);
    EXPECT_EQ(RowStructures(), left);
    // The labels follow the selection: its figures, or empty.
    const int after = c.selectedAfter;
    // The volume is 0 in each case because MakeStructures gives its structures no size. With
    // structure 0 selected the doses read 0, 10 and 0.
    const std::vector<std::string> expected =
        after < 0 ? std::vector<std::string>{"", "", "", ""}
                  : std::vector<std::string>{"0.000000 cm^3", String::Format("%f Gy", double(after)),
                                             String::Format("%f Gy", 10.0 + after), String::Format("%f Gy", double(after))};
    EXPECT_EQ(Values(), expected);
    // The rows' boxes show it at the next frame.
    form->Update();
    // When nothing is selected, at(after) is null and equals no row's structure, so the same line
    // then expects all boxes unchecked.
    for (const auto& row : Rows()) EXPECT_EQ(row->boxSelected->IsChecked(), row->structure == at(after));
}

// In EveryDuplicateGoes the records are 0, 1, 2, 1 and structure 1 is removed. The selection goes
// to 0, the record before the first of its two, not to 2, which stands before the second. Removing
// the first record selects nothing, even though others remain after it.
INSTANTIATE_TEST_SUITE_P(
    Lists, Removal,
    ::testing::Values(RemovalCase{"SelectedMiddleRowSelectsTheRowBefore", {0, 1, 2}, 1, 1, 0, {0, 2}},
                      RemovalCase{"SelectedLastRowSelectsTheRowBefore", {0, 1}, 1, 1, 0, {0}},
                      RemovalCase{"SelectedFirstOfSeveralSelectsNone", {0, 1}, 0, 0, -1, {1}},
                      RemovalCase{"OnlyRowClearsTheSelection", {0}, 0, 0, -1, {}},
                      RemovalCase{"EveryDuplicateGoes", {0, 1, 2, 1}, 1, 1, 0, {0, 2}},
                      RemovalCase{"AnotherStructureKeepsTheSelection", {0, 1, 2}, 0, 2, 0, {0, 1}}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

TEST_F(StatisticsFormTest, ClearEmptiesListLabelsSelectionAndPlot) {
    const std::vector<Element*> s = MakeStructures(2);
    Produce({Record(s[0], 3.0, {{0.0, 1.0}}), Record(s[1], 4.0, {{0.0, 1.0}})});
    form->SelectStructure(s[1]);
    // These two assertions make sure there is something to clear; without them the empty lists
    // below would prove nothing.
    ASSERT_EQ(Rows().size(), 2u);
    ASSERT_NE(Values()[0], "");
    form->buttonClear->click(form->buttonClear);
    EXPECT_TRUE(RecordStructures().empty());
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(form->statisticGroup->CopyChildren().empty()) << "the spacers go too";
    EXPECT_EQ(Values(), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(StatisticsSelection.load(), nullptr);
    EXPECT_EQ(form->histogramView->GetRanges().maximumDose, 0.0);
    EXPECT_TRUE(form->CopyHistograms().empty());
}

TEST_F(StatisticsFormTest, TheLabelsShowVolumeInCubicCentimetresAndDosesInGrayOfTheLastRecord) {
    // 5 x 3 x 823 = 12345 mm^3.
    Element* const structure = Structure(FirstUid, "Liver", Color(128, 64, 0, 255), {5, 3, 823});
    auto earlier = Record(structure, 9.0, {}, {{0.25, 0.5}, {9.0, 0.0}});
    earlier->mean = 7;
    auto later = Record(structure, 5.0, {}, {{1.5, 1.0}, {3.0, 0.5}, {4.25, 0.0}});
    later->mean = 2.5;
    Produce({earlier, later});
    form->SelectStructure(structure);
    EXPECT_EQ(Values(), (std::vector<std::string>{"12.345000 cm^3", "1.500000 Gy", "4.250000 Gy", "2.500000 Gy"}));
    EXPECT_EQ(StatisticsSelection.load(), structure);
    form->SelectStructure(nullptr);
    EXPECT_EQ(Values(), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(StatisticsSelection.load(), nullptr);
}

// The minimum is the smaller of 2 and 1, the maximum the larger of 6 and 4, so each comes from a
// different record. The larger peak, 3, belongs to the record with the smaller volume, which shows
// that a scale of 2 is not taken from the peaks alone.
TEST_F(StatisticsFormTest, ThePlotTakesTheRangesOfTheRecords) {
    const std::vector<Element*> s = MakeStructures(2);
    auto a = Record(s[0], 6.0);
    a->minimumDose = 2;
    a->peak = 3;
    a->volume = 0.5;
    auto b = Record(s[1], 4.0);
    b->minimumDose = 1;
    b->peak = 1;
    b->volume = 2;
    Produce({a, b});
    const HistogramCollection::Ranges ranges = form->histogramView->GetRanges();
    EXPECT_EQ(ranges.minimumDose, 1.0);
    EXPECT_EQ(ranges.maximumDose, 6.0);
    EXPECT_EQ(ranges.volumeScale, 2.0);
    // The selection is set without going through the form: the plot looks it up itself when asked.
    StatisticsSelection = s[1];
    EXPECT_EQ(form->histogramView->FindSelected(), b);
}

TEST_F(StatisticsFormTest, ANameWiderThan190EndsInAnEllipsis) {
    const String wide = "Musculus flexor digitorum superficialis, caput humeroulnare";
    // Guards the test against a change of font: if the name fitted, it would not be cut and the
    // checks for the ellipsis would mean nothing.
    ASSERT_GT(DefaultFont->GetTextWidth(wide), HistogramLink::NameWidth);
    const std::vector<Element*> s = {Structure(FirstUid, wide, Color(0, 255, 0, 255)),
                                     Structure(FirstUid + 1, "Heart", Color(0, 255, 0, 255))};
    Produce({Record(s[0], 1.0), Record(s[1], 1.0)});
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    const std::string shown = rows[0]->labelElementInfo->GetText();
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // rfind with position 0 can match only at the start, so a result of 0 says that the full name
    // begins with the shown text less its three dots.
    EXPECT_EQ(wide.rfind(shown.substr(0, shown.size() - 3), 0), 0u) << "the name's beginning";
    EXPECT_LE(DefaultFont->GetTextWidth(shown), HistogramLink::NameWidth);
    EXPECT_EQ(rows[1]->labelElementInfo->GetText(), "Heart");
    // A row keeps two units clear on each side and takes its content's height.
    rows[0]->SetBounds(5, 10, 200, 1);
    EXPECT_EQ(rows[0]->GetTop(), 5);
    // The bounds given were top 5, left 10, width 200 and height 1. Two units on each side make
    // the left 10 + 2 = 12 and the width 200 - 4 = 196. The height of 1 is ignored in favour of
    // the content's.
    EXPECT_EQ(rows[0]->GetLeft(), 12);
    EXPECT_EQ(rows[0]->width.load(), 196);
    EXPECT_EQ(rows[0]->height.load(), rows[0]->content->GetHeight());
    EXPECT_GE(rows[0]->height.load(), LineHeight());
}

struct ColourCase {
    const char* name;
    Color colour;
    bool shown;
    bool highlighted;
    Color expected;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class NameColour : public StatisticsFormTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(NameColour, TheNameTakesTheStructuresStateAtEveryDraw) {
    const ColourCase& c = GetParam();
    Element* const structure = Structure(FirstUid, "Spleen", c.colour);
    // One side is enough to count as shown, so the right side stays hidden in all cases.
    Element::SetVisible(structure, {.left = c.shown, .right = false, .emit = false});
    if (c.highlighted) Element::Highlight(structure, false, false);
    Produce({Record(structure, 1.0)});
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0]->labelElementInfo->CurrentColor(), c.expected);
}

// The highlight goes before the structure's own colour. Visibility matters for pure white alone:
// the red structure has the same colour shown and hidden.
INSTANTIATE_TEST_SUITE_P(
    States, NameColour,
    ::testing::Values(ColourCase{"PureWhiteShownIsGrey", Color(255, 255, 255, 255), true, false, Color(128, 128, 128, 255)},
                      ColourCase{"PureWhiteHiddenIsWhite", Color(255, 255, 255, 255), false, false, Color(255, 255, 255, 255)},
                      ColourCase{"ShownIsItsColour", Color(200, 30, 40, 255), true, false, Color(200, 30, 40, 255)},
                      ColourCase{"HiddenIsItsColour", Color(200, 30, 40, 255), false, false, Color(200, 30, 40, 255)},
                      ColourCase{"HighlightedIsLightBlue", Color(200, 30, 40, 255), true, true, Color(128, 128, 255, 255)}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

// A click changes the selection at once, but the boxes are brought into line with it at the next
// Update. That is why each check of the boxes comes after an Update, while the selection can be
// read straight after the click.
TEST_F(StatisticsFormTest, TheSelectionBoxesActAsARadioGroupAndACheckedOneKeepsItsSelection) {
    const std::vector<Element*> s = MakeStructures(2);
    Produce({Record(s[0], 1.0), Record(s[1], 1.0)});
    const auto rows = Rows();
    MouseEventArgs click = widgettest::Click(0, 0);
    rows[1]->boxSelected->OnLeftClick(click);
    EXPECT_EQ(StatisticsSelection.load(), s[1]);
    form->Update();
    EXPECT_FALSE(rows[0]->boxSelected->IsChecked());
    EXPECT_TRUE(rows[1]->boxSelected->IsChecked());
    // Clicking the checked box unchecks it for a moment; the selection stays.
    click = widgettest::Click(0, 0);
    rows[1]->boxSelected->OnLeftClick(click);
    EXPECT_EQ(StatisticsSelection.load(), s[1]);
    form->Update();
    EXPECT_TRUE(rows[1]->boxSelected->IsChecked());
    click = widgettest::Click(0, 0);
    rows[0]->boxSelected->OnLeftClick(click);
    form->Update();
    EXPECT_TRUE(rows[0]->boxSelected->IsChecked());
    EXPECT_FALSE(rows[1]->boxSelected->IsChecked());
}

// Both directions are tried, so neither button can pass just because its mode was already set. As
// with the selection boxes, the mode changes with the click and the pressed look follows at the
// next Update.
TEST_F(StatisticsFormTest, TheModeButtonsSetTheModeAndShowIt) {
    MouseEventArgs click = widgettest::Click(0, 0);
    form->buttonDifferential->OnLeftClick(click);
    EXPECT_EQ(HistogramMode.load(), HistogramModes::Differential);
    form->Update();
    EXPECT_TRUE(form->buttonDifferential->IsChecked());
    EXPECT_FALSE(form->buttonCumulative->IsChecked());
    click = widgettest::Click(0, 0);
    form->buttonCumulative->OnLeftClick(click);
    EXPECT_EQ(HistogramMode.load(), HistogramModes::Cumulative);
    form->Update();
    EXPECT_FALSE(form->buttonDifferential->IsChecked());
    EXPECT_TRUE(form->buttonCumulative->IsChecked());
}

TEST_F(StatisticsFormTest, SaveIsDisabledWhileItsDialogIsOpenAndItsChoiceIsWritten) {
    const std::vector<Element*> s = MakeStructures(1);
    Produce({Record(s[0], 1.0, {{0.0, 1.0}, {1.0, 0.0}})});
    const std::string path = (std::filesystem::current_path() / "saved-dvh").string();
    std::filesystem::remove(path + ".json");
    // Left empty until the dialog's callback runs, which keeps "the dialog never opened" apart
    // from "the button was enabled".
    std::optional<bool> disabledWhileOpen;
    // The callback runs in place of the open dialog and answers with the path. It calls Update
    // first, because a frame drawn while the dialog is open must not enable the button again.
    platform::UseScriptedFileDialogs({path}, [this, &disabledWhileOpen](const platform::FileDialogRequest&) {
        form->Update();
        disabledWhileOpen = form->buttonSave->disabled.load();
    });
    form->buttonSave->click(form->buttonSave);
    // The click only queues the dialog as a task for the GL thread. The test takes that task and
    // runs it here, so by the next Update the file has been written.
    NamedTask task = GLTaskQueue().Take();
    ASSERT_EQ(task.name, "SaveFileDialog::Start");
    task.body();
    ASSERT_TRUE(disabledWhileOpen.has_value());
    EXPECT_TRUE(*disabledWhileOpen);
    form->Update();
    EXPECT_FALSE(form->buttonSave->disabled.load());
    EXPECT_TRUE(std::filesystem::exists(path + ".json"));
    const platform::FileDialogRequest request = platform::ScriptedFileDialogRequests().at(0);
    EXPECT_EQ(request.title, "Save DVH(s) As...");
    // The filter is a list of strings with a null after each and one more at the end. sizeof
    // counts the literal's own terminator, which is that last null; building the string without a
    // length would stop after "JSON Files (*.json)".
    static const char filter[] = "JSON Files (*.json)\0*.json\0All Files (*.*)\0*.*\0";
    EXPECT_EQ(request.filter, std::string(filter, sizeof(filter)));
}

}  // namespace
