// The volume rows: arrows, the link toggle, visibility, background clicks,
// removal with its confirmation, the mask and filter hooks and the shared
// selected index. Handlers are called as the mouse input thread calls them.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/forms/MessageBoxForm.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "volumeforms/support/VolumeListFixture.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/support/FontTestSupport.h"
#include "volumeforms/volumes/VolumeRowText.h"
#include "volumeforms/volumes/VolumeTextureInfo.h"

namespace {

using volumelisttest::VolumeListFixture;

// Drives volume rows through their handlers and checks what changes around them: the scan and
// object sets, the linked object, the message box and the recorded calls of the mask and filter
// tools. A click changes the scene at once, but a row's own look, such as its arrows, link toggle
// and highlight, follows only when OnUpdate runs, so the tests call it before reading those. The
// selected index is one number shared by both sets, which is why a click on an object also moves
// the scans' selection.
class VolumeRows : public VolumeListFixture {
protected:
    void SetUp() override {
        VolumeListFixture::SetUp();
        box = std::make_shared<MessageBoxForm>("MessageBox", 0, 0, 400, 200);
        // The rows ask their removal question through this global slot, so the test can read the
        // question and answer it.
        TheMessageBoxForm = box;
    }
    void TearDown() override {
        TheMessageBoxForm.reset();
        VolumeListFixture::TearDown();
    }
    static std::shared_ptr<ScanVolumeTextureInfo> Row(const BasicVolumeTexture::Pointer& volume) {
        return ScanVolumeTextureInfo::Create("ScanVolumeTextureInfo", 0, 0, 0, 0, volume);
    }
    // A left click on the control, as the mouse input thread delivers it.
    static void Click(Control& control) {
        MouseEventArgs e;
        control.OnLeftClick(e);
    }
    // Runs an update first, because the flags follow the selection only there. Background and
    // border have to be switched together, so one of them can stand for both.
    static bool Highlighted(ScanVolumeTextureInfo& row) {
        row.OnUpdate();
        EXPECT_EQ(row.drawBackground.load(), row.drawBorder.load());
        return row.drawBackground;
    }
    std::shared_ptr<MessageBoxForm> box;
};

TEST_F(VolumeRows, LabelsShowNameSizeRangeAndKind) {
    // Kind 3 gives the type text RT Dose whatever the volume's name says; kind 7 further down has
    // no word.
    auto volume = MakeVolume("Head CT", 3);
    volume->dimensions = {512, 512, 300};
    volume->SetPhysicalSize({256.0, 256.0, 300.0});
    const auto row = Row(volume);
    EXPECT_EQ(row->imageName->GetText(), "Name:\tHead CT");
    EXPECT_EQ(row->imageSize->GetText(), "Size:\t256.000 mm x 256.000 mm x 300.000 mm\t(512, 512, 300)");
    EXPECT_EQ(row->imageMaximums->GetText(), "Range:\t[0.000 to 1.000]");
    EXPECT_EQ(row->imageType->GetText(), "Type:\tRT Dose");
    EXPECT_EQ(Row(MakeVolume("Odd", 7))->imageType->GetText(), "");
}

TEST_F(VolumeRows, ArrowsAppearOnlyWithTwoVolumesInTheSet) {
    const auto first = AddScan("First");
    // The row is made while the set holds one volume, and the same row shows its arrows after the
    // second is added: the count is looked up at each update.
    const auto row = Row(first);
    row->OnUpdate();
    EXPECT_TRUE(row->moveUp->hidden);
    EXPECT_TRUE(row->moveDown->hidden);
    AddScan("Second");
    row->OnUpdate();
    EXPECT_FALSE(row->moveUp->hidden);
    EXPECT_FALSE(row->moveDown->hidden);
}

TEST_F(VolumeRows, EnabledToggleOnlyForFourComponentsAndCheckedWhileLinked) {
    const auto scanRow = Row(AddScan("Scan"));
    scanRow->OnUpdate();
    EXPECT_TRUE(scanRow->buttonDeformation->hidden);

    const auto field = AddObject("Field");
    const auto fieldRow = Row(field);
    fieldRow->OnUpdate();
    EXPECT_FALSE(fieldRow->buttonDeformation->hidden);
    EXPECT_FALSE(fieldRow->buttonDeformation->IsChecked());

    // The click links the object at once; the toggle's check mark follows at the next update.
    Click(*fieldRow->buttonDeformation);
    EXPECT_EQ(Area()->GetLinkedObject(), field);
    fieldRow->OnUpdate();
    EXPECT_TRUE(fieldRow->buttonDeformation->IsChecked());

    Click(*fieldRow->buttonDeformation);
    EXPECT_EQ(Area()->GetLinkedObject(), nullptr);
    // Selected in its set but no longer linked: the highlight follows the
    // scan set's selection only.
    fieldRow->OnUpdate();
    EXPECT_FALSE(fieldRow->buttonDeformation->IsChecked());
}

TEST_F(VolumeRows, VisibleHidesAndSelectsThenShowsWithoutSelecting) {
    const auto first = AddScan("First");
    const auto second = AddScan("Second");
    const auto row = Row(first);
    // The other volume is selected first, so that the move to index 0 can only come from the click
    // that hides.
    Scans()->SetSelectedIndex(1);

    EXPECT_TRUE(row->buttonVisible->IsChecked());
    Click(*row->buttonVisible);
    EXPECT_TRUE(first->hidden);
    EXPECT_EQ(VolumeTexture::GetSelectedIndex(), 0);

    // Selected away again: showing the volume has to leave index 1 alone.
    Scans()->SetSelectedIndex(1);
    Click(*row->buttonVisible);
    EXPECT_FALSE(first->hidden);
    EXPECT_EQ(VolumeTexture::GetSelectedIndex(), 1);
}

TEST_F(VolumeRows, BackgroundClickSelectsAScanOrSelectsAndLinksAnObject) {
    AddScan("First");
    const auto second = AddScan("Second");
    const auto object = AddObject("Field");
    Scans()->SetSelectedIndex(0);

    MouseEventArgs onScan;
    Row(second)->OnLeftClick(onScan);
    EXPECT_TRUE(onScan.consumed);
    EXPECT_EQ(VolumeTexture::GetSelectedIndex(), 1);
    EXPECT_EQ(Area()->GetLinkedObject(), nullptr);

    MouseEventArgs onObject;
    Row(object)->OnLeftClick(onObject);
    // The object is number 0 in its own set. The index stood at 1 after the scan click, so 0 shows
    // that the object's click moved it.
    EXPECT_EQ(VolumeTexture::GetSelectedIndex(), 0);
    EXPECT_EQ(Area()->GetLinkedObject(), object);

    // A row without a volume has nothing to select and leaves the event unconsumed.
    MouseEventArgs onEmpty;
    Row(nullptr)->OnLeftClick(onEmpty);
    EXPECT_FALSE(onEmpty.consumed);
}

TEST_F(VolumeRows, RemoveAsksAndOnlyYesRemoves) {
    const auto volume = AddScan("Scan");
    auto row = Row(volume);
    // A weak pointer watches the row without keeping it alive, so it shows whether something else
    // still holds it.
    std::weak_ptr<ScanVolumeTextureInfo> watched = row;
    row->buttonDelete->PerformClick();
    ASSERT_TRUE(box->IsShown());
    EXPECT_EQ(box->GetTitle(), ScanVolumeTextureInfo::ConfirmCaption);
    EXPECT_EQ(box->GetMessage(), ScanVolumeTextureInfo::ConfirmMessage);
    EXPECT_EQ(box->GetVisibleButtons(), MessageBoxForm::ButtonYes | MessageBoxForm::ButtonCancel);

    // Cancel leaves the volume in its set and in the row, so the same button can ask again.
    box->OnButtonClick(MessageBoxForm::AnswerCancel);
    EXPECT_TRUE(Scans()->Contains(volume));
    EXPECT_EQ(row->GetTexture(), volume);

    row->buttonDelete->PerformClick();
    // The open question keeps the row alive after the list let it go.
    row.reset();
    ASSERT_FALSE(watched.expired());
    box->OnButtonClick(MessageBoxForm::AnswerYes);
    EXPECT_FALSE(Scans()->Contains(volume));
    ASSERT_FALSE(watched.expired());
    // Yes clears the row's own reference as well as the set's entry, while the row itself still
    // exists.
    EXPECT_EQ(watched.lock()->GetTexture(), nullptr);
}

TEST_F(VolumeRows, RowHoldsItsVolumeUntilRemovedThroughIt) {
    auto volume = AddScan("Scan");
    const std::weak_ptr<BasicVolumeTexture> watched = volume;
    const auto row = Row(volume);
    // With the set emptied and the test's pointer reset next, the row is the volume's last owner.
    // The Yes answer, given here without the message box, is what frees it.
    Scans()->RemoveAll();
    volume.reset();
    EXPECT_FALSE(watched.expired());
    EXPECT_NE(row->GetTexture(), nullptr);
    row->OnRemoveAnswer(MessageBoxForm::AnswerYes);
    EXPECT_TRUE(watched.expired());
}

TEST_F(VolumeRows, VisibleAfterRemovalReachesNoVolume) {
    const auto volume = AddScan("Scan");
    const auto row = Row(volume);
    row->OnRemoveAnswer(MessageBoxForm::AnswerYes);
    ASSERT_FALSE(volume->hidden);
    // Three clicks, an odd number: if they still reached the volume, hidden would go true, false,
    // true and end up set. The test's own pointer keeps the volume alive to be looked at.
    Click(*row->buttonVisible);
    Click(*row->buttonVisible);
    Click(*row->buttonVisible);
    EXPECT_FALSE(volume->hidden);
}

TEST_F(VolumeRows, GoWithoutFilterAsksForNoneAndGoWithOneNamesTheVolume) {
    const auto row = Row(AddScan("Scan"));
    EXPECT_EQ(row->dropDownFilters->GetCount(), 2);
    // Go before any choice still calls the filter hook and passes the volume's name.
    row->buttonDoFilter->PerformClick();
    ASSERT_EQ(filterCalls.size(), 1u);
    EXPECT_EQ(filterCalls[0].filter, "");
    EXPECT_EQ(filterCalls[0].volume, "Scan");
    // False selects without reporting a user's choice. That is enough here, because Go reads the
    // box when it is clicked.
    row->dropDownFilters->SelectValue("Median", false);
    row->buttonDoFilter->PerformClick();
    ASSERT_EQ(filterCalls.size(), 2u);
    EXPECT_EQ(filterCalls[1].filter, "Median");
}

// A name wider than the filter list is cut short with the font's ellipsis
// inside the box; the entry's value stays whole, so Go names the filter.
TEST_F(VolumeRows, LongFilterNameIsCutShortInTheListAndGoNamesItWhole) {
    const std::shared_ptr<Font> saved = DefaultFont;
    // The font belongs to the test support, so the shared pointer gets a deleter that does
    // nothing; the default one would delete an object it does not own.
    DefaultFont = std::shared_ptr<Font>(&fonttest::MonoFont(), [](Font*) {});
    const String longName = "Per-Voxel Operations (1 Texture, 1 Argument) With A Name Longer Still";
    // Replaced before the row is made, so that its list offers the long name. The mask hook stays
    // empty, as no mask is asked for here.
    SetVolumeToolHooks({{}, [&] { return std::vector<String>{"Median", longName}; },
                        [this](const String& filter, const String& volume) { filterCalls.push_back({filter, volume}); }});
    const auto row = Row(AddScan("Scan"));
    row->dropDownFilters->SelectValue(longName, false);
    const String shown = row->dropDownFilters->GetSelectedText();
    EXPECT_TRUE(shown.EndsWith("...")) << shown;
    // Measured with the same font and against the box's width less the room for its arrow, so the
    // shortened text does not run under the arrow.
    EXPECT_LE(DefaultFont->GetTextWidth(shown), row->dropDownFilters->GetWidth() - FilterListArrowRoom);
    EXPECT_EQ(FilterListText("Median", 250), "Median") << "a name that fits stays whole";
    row->buttonDoFilter->PerformClick();
    ASSERT_FALSE(filterCalls.empty());
    EXPECT_EQ(filterCalls.back().filter, longName);
    DefaultFont = saved;
}

TEST_F(VolumeRows, MaskCallsTheMaskToolThenHidesTheList) {
    const auto volume = AddScan("Scan");
    const auto list = std::make_shared<Control>("VolumeForm", 0, 0, 10, 10);
    // A plain control takes the place of the list form, as only its hidden flag is looked at.
    TheVolumeListForm.Set(list);
    Row(volume)->buttonMask->PerformClick();
    ASSERT_EQ(maskVolumes.size(), 1u);
    EXPECT_EQ(maskVolumes[0], volume);
    EXPECT_TRUE(list->hidden);
}

TEST_F(VolumeRows, SelectingTheObjectAtKHighlightsTheScanAtKToo) {
    AddScan("Scan0");
    const auto scan1 = AddScan("Scan1");
    AddObject("Object0");
    const auto object1 = AddObject("Object1");
    // Scan1 and Object1 both have index 1 in their sets and Scan0 has index 0. Clicking Object1
    // sets the shared index to 1, which highlights the first two rows and leaves the third plain.
    const auto scanRow = Row(scan1), objectRow = Row(object1), otherRow = Row(Scans()->GetVolumes()[0]);
    MouseEventArgs e;
    objectRow->OnLeftClick(e);
    EXPECT_TRUE(Highlighted(*objectRow));
    EXPECT_TRUE(Highlighted(*scanRow));
    EXPECT_FALSE(Highlighted(*otherRow));
}

}  // namespace
