// The volume list form: the list from both sets with the rule between, the
// title's hash, the preview's volume and histogram, the projection and the
// paired toggles, the buttons, Show and Hide, and the rebuild that only the
// posted task makes.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "anatomy/views/BodyArea2DView.h"
#include "anatomy/scene/SceneHooks.h"
#include "anatomy/views/BodyArea3DView.h"
#include "foundation/codec/Hash.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/groups/ControlGroup.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/HR.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "volumeforms/support/VolumeListFixture.h"
#include "volumeforms/transfer/WindowHistogram.h"
#include "volumeforms/volumes/VolumeForm.h"
#include "volumeforms/volumes/VolumeTextureInfo.h"

namespace {

using volumelisttest::VolumeListFixture;

class VolumeFormTest : public VolumeListFixture {
public:
    // The enum is public because the alias E is declared outside the class and could not name a
    // protected member.
    enum class Entry { Row, Rule, Spacer };

protected:
    // The base fixture comes first, as it supplies the document. The form is also entered in the
    // global holder, which the test's own pointer does not replace.
    void SetUp() override {
        VolumeListFixture::SetUp();
        form = std::make_shared<VolumeForm>("VolumeForm", 0, 0, 680, 680);
        TheVolumeListForm.Set(form);
        doc->AddChild(form);
        form->Hide();
    }
    void TearDown() override {
        // The test's reference goes first, so it does not keep the form alive while the base
        // fixture takes the rest down.
        form.reset();
        VolumeListFixture::TearDown();
    }

    // The list's entries by kind, in the order they were added.
    std::vector<Entry> Entries() {
        std::vector<Entry> entries;
        // The kind is found by trying the types in turn, and whatever is neither a row nor a rule
        // counts as a spacer. A new kind of entry would therefore show up as Spacer.
        for (const Control::ControlPtr& child : form->volumes->CopyChildren()) {
            if (std::dynamic_pointer_cast<ScanVolumeTextureInfo>(child))
                entries.push_back(Entry::Row);
            else if (std::dynamic_pointer_cast<HR>(child))
                entries.push_back(Entry::Rule);
            else
                entries.push_back(Entry::Spacer);
        }
        return entries;
    }
    // Scans and objects share the row type, so this returns both, in list order; a test tells them
    // apart by position or texture.
    std::vector<std::shared_ptr<ScanVolumeTextureInfo>> Rows() {
        std::vector<std::shared_ptr<ScanVolumeTextureInfo>> rows;
        for (const Control::ControlPtr& child : form->volumes->CopyChildren())
            if (auto row = std::dynamic_pointer_cast<ScanVolumeTextureInfo>(child)) rows.push_back(row);
        return rows;
    }

    // The control's top in the document, summed over the chain of parents
    // the drawing goes through.
    int TopInDocument(const Control::ControlPtr& control) {
        // The chain starts with the document itself, so the sum is a position that can be compared
        // between controls with different parents.
        Control::Chain chain;
        Control::GetAncestors(doc, control, chain);
        int top = 0;
        for (const Control::ControlPtr& c : chain) top += c->GetTop();
        return top;
    }

    std::shared_ptr<VolumeForm> form;
};

using E = VolumeFormTest::Entry;

TEST_F(VolumeFormTest, FirstScanGivesOneRowWithoutArrowsThenTheRuleThenTheObjects) {
    EXPECT_TRUE(Entries().empty());
    // The object is added before the scan, yet the scan's row must come first: the list goes by
    // set and not by the order of adding.
    AddObject("Field");
    AddScan("Scan");
    Drain();
    EXPECT_EQ(Entries(), (std::vector<E>{E::Row, E::Spacer, E::Rule, E::Spacer, E::Row, E::Spacer}));
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->GetTexture()->name, "Scan");
    // The arrows are brought up to date by the row's own update. A lone scan has nowhere to move,
    // so its arrow goes; the delete button belongs to the scan's row and not to the object's.
    rows[0]->OnUpdate();
    EXPECT_TRUE(rows[0]->moveUp->hidden);
    EXPECT_FALSE(rows[0]->buttonDelete->hidden);
    EXPECT_TRUE(rows[1]->buttonDelete->hidden);
    // The form shows only when asked.
    EXPECT_TRUE(form->IsHidden());
}

TEST_F(VolumeFormTest, TitleCarriesTheHashOnceItExists) {
    const auto scan = AddScan("Scan");
    Drain();
    // The title is made anew at each update, so a hash set on a scan appears only after the next
    // one.
    form->OnUpdate();
    EXPECT_EQ(form->GetText(), "Volumes and Objects");
    scan->SetKeptHash("ABCDEF");
    form->OnUpdate();
    EXPECT_EQ(form->GetText(), "Volumes and Objects, CurrentHash: " + Sha1Hex("ABCDEF"));
    // SHA-1 yields 20 bytes, two hex digits each.
    EXPECT_EQ(Sha1Hex("ABCDEF").size(), 40u);
}

// Both scans carry the same kept hash. A combination that dropped duplicates would repeat the
// first title, and one in which equal hashes cancel might lose the hash altogether; the two checks
// at the end rule these out.
TEST_F(VolumeFormTest, TwoIdenticalScansHashDifferentlyFromOne) {
    const auto first = AddScan("First");
    first->SetKeptHash("0123");
    // No drain is needed here, as the title is made from the scan set and not from the rows of the
    // list.
    form->OnUpdate();
    const String one = form->GetText();
    const auto second = AddScan("Second");
    second->SetKeptHash("0123");
    form->OnUpdate();
    EXPECT_NE(form->GetText(), one);
    EXPECT_NE(form->GetText(), String("Volumes and Objects"));
}

TEST_F(VolumeFormTest, SelectedWithoutSelectionShowsNothingThenSelectsTheFirstScan) {
    const auto scan = AddScan("Scan");
    Drain();
    form->toggleSingle->PerformClick();
    EXPECT_FALSE(form->toggleAll->IsChecked());
    // The selection is cleared after the click, so the form is in single mode with nothing to
    // show.
    Scans()->SetSelectedIndex(-1);
    form->OnUpdate();
    EXPECT_EQ(form->keyAxialQuad->GetTexture(), nullptr);
    EXPECT_TRUE(form->histogram->hidden);
    // One update shows the empty state, and it takes this further one until the first scan is
    // selected and stands in both previews.
    form->OnUpdate();
    EXPECT_EQ(VolumeTexture::GetSelectedIndex(), 0);
    EXPECT_EQ(form->keyAxialQuad->GetTexture(), scan);
    EXPECT_EQ(form->key3DQuad->GetTexture(), scan);
    EXPECT_FALSE(form->histogram->hidden);
}

TEST_F(VolumeFormTest, AnROIHidesTheHistogram) {
    AddScan("Region", 1);
    // In single mode the preview follows the selected volume, which is what lets the form judge
    // whether a histogram applies.
    form->toggleSingle->PerformClick();
    form->OnUpdate();
    EXPECT_TRUE(form->histogram->hidden);
    // "Visible" leaves it as it was.
    form->toggleAll->PerformClick();
    form->OnUpdate();
    EXPECT_TRUE(form->histogram->hidden);
    // When all visible volumes are shown, the preview names no single texture.
    EXPECT_EQ(form->keyAxialQuad->GetTexture(), nullptr);
}

TEST_F(VolumeFormTest, ProjectionTogglesActAsOneRadioGroup) {
    form->OnUpdate();
    EXPECT_FALSE(form->keyAxialQuad->hidden);
    EXPECT_TRUE(form->key3DQuad->hidden);
    // This view is already the current one, so the click must not uncheck its toggle: a radio
    // group cannot be left with none chosen.
    form->toggleAxial->PerformClick();
    EXPECT_TRUE(form->toggleAxial->IsChecked());
    EXPECT_EQ(form->GetViewIndex(), VolumeForm::ViewAxial);

    form->toggle3D->PerformClick();
    EXPECT_FALSE(form->toggleAxial->IsChecked());
    EXPECT_TRUE(form->toggle3D->IsChecked());
    EXPECT_EQ(form->GetViewIndex(), VolumeForm::View3D);
    // The click changes the index at once, but the two previews change places only in the update.
    form->OnUpdate();
    EXPECT_TRUE(form->keyAxialQuad->hidden);
    EXPECT_FALSE(form->key3DQuad->hidden);
    // The left column holds the new view, the old one is gone from it.
    EXPECT_TRUE(form->leftSide->Contains(form->key3DQuad));
    EXPECT_FALSE(form->leftSide->Contains(form->keyAxialQuad));
}

TEST_F(VolumeFormTest, PairedTogglesKeepExactlyOneChecked) {
    EXPECT_TRUE(form->toggleAll->IsChecked());
    EXPECT_FALSE(form->toggleSingle->IsChecked());
    // Unlike in the radio group, a click on the checked toggle does turn it off, and its partner
    // then takes over, so the pair cannot end with both off.
    form->toggleAll->PerformClick();
    EXPECT_FALSE(form->toggleAll->IsChecked());
    EXPECT_TRUE(form->toggleSingle->IsChecked());
    EXPECT_FALSE(form->toggleStructuresOn->IsChecked());
    form->toggleStructuresOn->PerformClick();
    EXPECT_FALSE(form->toggleStructuresOff->IsChecked());
    form->OnUpdate();
    // The structures choice reaches the preview as its primary flag, and only at the next update.
    EXPECT_TRUE(form->keySagittalQuad->primary);
    form->toggleStructuresOn->PerformClick();
    EXPECT_TRUE(form->toggleStructuresOff->IsChecked());
    form->OnUpdate();
    EXPECT_FALSE(form->keySagittalQuad->primary);
}

TEST_F(VolumeFormTest, RemoveAllScansKeepsObjectRowsWithoutTheRuleAndHidesAtNextUpdate) {
    AddScan("Scan");
    AddObject("Field");
    Drain();
    form->Show(true);
    form->buttonRemoveAllScans->PerformClick();
    // The drain rebuilds the rows, and without scans neither the rule nor its spacer is added. The
    // form itself stays open, since hiding is left to the update.
    Drain();
    EXPECT_EQ(Entries(), (std::vector<E>{E::Row, E::Spacer}));
    EXPECT_FALSE(form->IsHidden());
    form->OnUpdate();
    EXPECT_TRUE(form->IsHidden());
}

TEST_F(VolumeFormTest, RemoveAllObjectsEmptiesTheObjectSetAndItsRowsGoAtTheNextDrain) {
    AddScan("Scan");
    AddObject("Field");
    AddObject("Grid");
    Drain();
    ASSERT_EQ(Rows().size(), 3u);
    form->buttonRemoveAllObjects->PerformClick();
    // The set is emptied during the click, while the rows on screen still number three until the
    // posted rebuild runs.
    EXPECT_EQ(Objects()->GetCount(), 0u);
    EXPECT_EQ(Rows().size(), 3u);
    Drain();
    // The rule depends on the scans alone: it stays, with its spacer, although no object follows
    // it.
    EXPECT_EQ(Entries(), (std::vector<E>{E::Row, E::Spacer, E::Rule, E::Spacer}));
}

TEST_F(VolumeFormTest, ClearAlignmentsResetsTheSetAndDoesNothingWithoutTheBodyArea) {
    AddScan("Scan");
    // The translation is a homogeneous vector with w = 1, so the reset state is (0, 0, 0, 1) and
    // not all zeros.
    const glm::dvec4 moved(5.0, 0.0, 0.0, 1.0);
    Scans()->SetGlobalTransform(glm::dmat4(1.0), moved, glm::dvec4(1.0));
    form->buttonClearAlignments->PerformClick();
    EXPECT_EQ(Scans()->GetGlobalTransform().translation, glm::dvec4(0.0, 0.0, 0.0, 1.0));

    // A change of body area lets the body area and the scan set go; the
    // old set is kept here to see that nothing reaches it.
    Scans()->SetGlobalTransform(glm::dmat4(1.0), moved, glm::dvec4(1.0));
    const std::shared_ptr<VolumeTexture> scans = Scans();
    const std::int32_t bodyAreaNumber = CurrentBodyAreaNumber;
    // The current number is moved on for the length of the call, so that the switch counts as a
    // change, and is put back straight after.
    CurrentBodyAreaNumber = bodyAreaNumber + 1;
    synk->ChangeBodyArea(0);
    CurrentBodyAreaNumber = bodyAreaNumber;
    // The rest of the test relies on the body area being gone; with it still there, the click
    // would do its usual work.
    ASSERT_EQ(synk->GetBodyArea(), nullptr);
    form->buttonClearAlignments->PerformClick();
    EXPECT_EQ(scans->GetGlobalTransform().translation, moved);
    form->Show(true);
    form->OnUpdate();
    // A missing body area does not close the form, in contrast to a scan set that has become
    // empty.
    EXPECT_FALSE(form->IsHidden());
}

TEST_F(VolumeFormTest, RemovalFromTheMouseThreadChangesNoRowUntilThePostedTaskRuns) {
    const auto volume = AddScan("Scan");
    AddScan("Other");
    Drain();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // The thread holds its own reference to the row. Joining it makes sure the answer has been
    // dealt with before the checks begin.
    std::thread mouse([row = rows[0]] { row->OnRemoveAnswer(MessageBoxForm::AnswerYes); });
    mouse.join();
    EXPECT_FALSE(Scans()->Contains(volume));
    // The same row objects are still listed although the volume has already left the set. The
    // rebuild is the posted task's work, so the mouse thread never touches the list.
    EXPECT_EQ(Rows(), rows);
    Drain();
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0]->GetTexture()->name, "Other");
}

TEST_F(VolumeFormTest, ShowHidesTheAlignmentFormAndTheFormCannotBeMovedOrResized) {
    const auto align = std::make_shared<Control>("KeyAlignForm", 0, 0, 10, 10);
    // The form finds the alignment form through this holder, so a plain control is enough to stand
    // there and be hidden.
    ActiveKeyAlignForm.Set(align);
    form->Show(true);
    EXPECT_FALSE(form->IsHidden());
    EXPECT_TRUE(align->hidden);
    EXPECT_EQ(Control::GetFocused(), form);
    form->Hide();
    EXPECT_TRUE(form->IsHidden());
    EXPECT_FALSE(form->movableX || form->movableY || form->resizableLeft || form->resizableRight ||
                 form->resizableTop || form->resizableBottom || form->allowDetach);
    EXPECT_TRUE(form->minimizeBox->hidden);
}

TEST_F(VolumeFormTest, EveryUpdatePutsTheFormInFrontOfTheDocumentsChildren) {
    const auto other = std::make_shared<Control>("Other", 0, 0, 10, 10);
    doc->AddChild(other);
    // Another control is put in front first, or the form might already be first and the update
    // would have nothing to prove.
    doc->MoveToFront(other);
    ASSERT_EQ(doc->GetFirst(), other);
    form->OnUpdate();
    EXPECT_EQ(doc->GetFirst(), form);

    // A question of a row stays in front of the form.
    const auto box = std::make_shared<MessageBoxForm>("MessageBox", 0, 0, 400, 200);
    // The form learns of the open question through this global, which is reset at the end so that
    // no later test meets the box.
    TheMessageBoxForm = box;
    doc->AddChild(box);
    box->Show("Confirm Volume Removal", "Sure?", 10, nullptr);
    form->OnUpdate();
    EXPECT_EQ(doc->GetFirst(), box);
    // The form takes second place, still in front of every other child.
    EXPECT_EQ(doc->CopyChildren().at(1), form);
    TheMessageBoxForm.reset();
}

// The column's rows are laid out in the column's own frame: a row of the
// column is drawn where the layout put it, not that far again below it.
TEST_F(VolumeFormTest, TheLeftColumnStacksPreviewRowsAndHistogramInsideTheColumn) {
    form->Show(true);
    // All positions are taken in the document's frame. If the column's own offset were added
    // twice, the first row would already miss the column's top by that amount.
    const int column = TopInDocument(form->leftSide);
    const int projection = TopInDocument(form->toggleAxial);
    EXPECT_EQ(projection, column) << "the projection row first";
    const Control::ControlPtr view = form->keyAxialQuad;
    const int preview = TopInDocument(view);
    // Each expected top builds on the position measured just before it, so a failure points to the
    // one gap that is wrong. The gaps are 8 units for a double spacer and 2 for the tiny one.
    EXPECT_EQ(preview, projection + form->toggleAxial->GetHeight() + 8) << "the preview under the double spacer";
    const int showScans = TopInDocument(form->labelView);
    EXPECT_EQ(showScans, preview + view->GetHeight() + 8) << "the show-scans row under the preview";
    const int structures = TopInDocument(form->labelStructures);
    EXPECT_EQ(structures, showScans + form->labelView->GetHeight() + 2) << "the structures row under the tiny spacer";
    EXPECT_EQ(TopInDocument(form->histogram), structures + form->labelStructures->GetHeight() + 8)
        << "the histogram last";
}

TEST_F(VolumeFormTest, DraggingTheTitleOrAnEdgeNeitherMovesNorResizesTheForm) {
    form->Show(true);
    // The bounds are read after Show, so whatever showing does to the place or size is not taken
    // for an effect of the drags.
    const int top = form->top, left = form->left, width = form->width, height = form->height;
    const auto drag = [this](int x0, int y0, int x1, int y1) {
        // A whole gesture: the pointer arrives with no button down, presses, moves halfway and
        // then all the way with the button held, and releases at the end.
        Send({{MouseMessage::Move, 0, x0, y0},
              {MouseMessage::LeftDown, MouseMessage::LeftButton, x0, y0},
              {MouseMessage::Move, MouseMessage::LeftButton, (x0 + x1) / 2, (y0 + y1) / 2},
              {MouseMessage::Move, MouseMessage::LeftButton, x1, y1},
              {MouseMessage::LeftUp, 0, x1, y1}});
    };
    // The three drags start in the title 8 units below the top, on the last column inside the
    // right edge, and on the left edge. Each covers 100 units or more, so an actual move or resize
    // could not go unnoticed.
    drag(left + width / 2, top + 8, left + width / 2 + 120, top + 108);
    drag(left + width - 1, top + height / 2, left + width - 121, top + height / 2);
    drag(left, top + height / 3, left + 120, top + height / 3);
    EXPECT_EQ(form->top, top);
    EXPECT_EQ(form->left, left);
    EXPECT_EQ(form->width, width);
    EXPECT_EQ(form->height, height);
}

}  // namespace

TEST_F(VolumeFormTest, EveryRowsFilterBoxKeepsItsWidthInsideItsRowThroughRelayouts) {
    for (int i = 0; i < 8; ++i) AddScan(("Scan " + std::to_string(i)).c_str());
    Drain();
    form->Show(true);
    // A width lost a little at each layout would pass the first round and fail a later one, hence
    // three rounds with a relayout after each.
    for (int pass = 0; pass < 3; ++pass) {
        // The rows are fetched anew in each round, so the checks look at those the list holds now.
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 8u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& row = rows[i];
            // The box's left within the row: the lefts from the row down.
            Control::Chain chain;
            // The chain begins with the row itself. Its left is skipped, which makes the sum the
            // box's position within the row.
            Control::GetAncestors(row, row->dropDownFilters, chain);
            int left = 0;
            for (const Control::ControlPtr& c : chain)
                if (c != row) left += c->GetLeft();
            EXPECT_EQ(row->dropDownFilters->GetWidth(), 250) << "pass " << pass << ", row " << i;
            EXPECT_EQ(row->GetWidth(), rows.front()->GetWidth()) << "pass " << pass << ", row " << i;
            // Within the row's own bounds (its preferred width leaves out its margins).
            EXPECT_LE(left + row->dropDownFilters->GetWidth(), int(row->width)) << "pass " << pass << ", row " << i;
        }
        form->Relayout();
        Drain();
    }
}
